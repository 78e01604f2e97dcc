// SPDX-License-Identifier: MIT
#pragma once
// The encoder of a video capture of one segment's length or less: the ffmpeg program, fed over
// two pipes (raw pictures at exactly 70 per second, raw samples), writing the video under a
// temporary name beside the final one. (A longer capture is made in segments, each of them such a
// capture: capture_segments.)
#include <cstdint>
#include <string>
#include <vector>

#include "base/exit_codes.hpp"
#include "machine/pcm_format.hpp"
#include "outputs/output_file.hpp"

// Starts ffmpeg on the capture's file; with `music`, it takes samples of this format too. Ends
// the run when ffmpeg cannot be found or started, or the file cannot be made.
void StartEncoder(bool withMusic, const PcmFormat& music);
// Hands one display event's picture and its music to the encoder, which may take them later;
// ends the run when the encoder has stopped taking them.
void EncodeEvent(const std::uint8_t* screen, const std::uint8_t* palette,
                 const std::vector<std::uint8_t>& music);
// Hands over everything that waits, ends the input, waits for ffmpeg and renames the video into
// place; a failure turns the run's end into the failure (the final name is left as it was). When
// the capture is cut short (CaptureCut), ffmpeg gets only a moment, and the video (its last event
// `lastEvent`) goes into place only when it holds every event of the range (`whole`), else it is
// kept under a name of its own.
void FinishEncoder(std::int64_t lastEvent, bool whole);

// What ffmpeg wrote into its message log `log` (MessageLog): its first line that says what went
// wrong (it ends with its own summary), or the line that names a full disk, at most a line's
// worth; empty when it said nothing.
std::string EncoderMessage(int log);
// How a capture ends whose encoder (message log `log`) failed: an output failure when the disk
// under it failed its writes, else the encoder's own code.
ExitCode EncoderFailureCode(int log);
// The one line of a capture that ffmpeg did not complete: why, in ffmpeg's words, after
// `fallback` (or, for a full disk, the capture's own failed write).
std::string EncoderFailureText(int log, const std::string& fallback);
// What becomes of a capture cut short (an interrupt, or the run's end before the range's): the
// video `video` went into place (a video of every event, `complete`, or one written directly to a
// stream) or, when ffmpeg completed it (`done`), is kept under a name of its own, never the final
// name (which may hold a whole video of an earlier run); otherwise it goes. The line says where.
// The run still ends as it was ending. `lastEvent`: the last event the video holds.
void KeepInterruptedCapture(OutputFile& video, bool done, bool complete, std::int64_t lastEvent);
