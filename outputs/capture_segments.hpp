// SPDX-License-Identifier: MIT
#pragma once
// A video capture longer than one segment, made at the speed of all the machine's cores: the
// range is cut into segments of a fixed number of display events, counted from its first event,
// so that the cut, and with it the video's bytes, is the same on every machine. Each segment is
// captured by the program itself run again on the same input, silent and headless, recording
// only that segment's events into a part of its own beside the video (the run is deterministic
// and computing it is cheap beside encoding it); as many segments are encoded at once as there
// are cores. This process encodes the music once, and once every segment is complete, ffmpeg
// joins the parts and the music into the video, copying what was encoded.
#include <cstdint>
#include <vector>

#include "machine/pcm_format.hpp"

// Display events in a segment: whole seconds (70 events), so that containers that keep times in
// milliseconds join the parts at exactly the times an unsegmented capture has. Ten seconds: a
// whole run is 15 segments, all encoded at once on 15 cores, while the cost of the segments (each
// one's run computed up to it, each encoder started) stays small on two.
inline constexpr std::int64_t kSegmentEvents = 700;

// True when a capture starting at event `first` ends within one segment (its range's end is
// given and near enough): it is encoded whole, without segments.
bool CaptureFitsOneSegment(std::int64_t first);

// Starts a capture in segments at its first event, `first`, with the music (of format `music`)
// when `withMusic`. Ends the run when ffmpeg cannot be found or started, or the file cannot be
// made.
void StartSegments(std::int64_t first, bool withMusic, const PcmFormat& music);
// Display event `k` of the range, with its music: starts its segment's capture when it begins
// one, and hands the music to its encoder. Ends the run when a segment's capture has failed.
void SegmentEvent(std::int64_t k, const std::vector<std::uint8_t>& music);
// Waits for every segment and the music, joins them into the video and renames it into place; a
// failure turns the run's end into the failure, and the final name is left as it was. When the
// capture is cut short (CaptureCut), it ends at once: the segments complete in order and the one
// under way (cut short at once) are joined, with the music of the same events, under a name of
// their own, and only a range captured `whole` goes into place; `lastEvent` is the last event
// captured.
void FinishSegments(std::int64_t lastEvent, bool whole);
