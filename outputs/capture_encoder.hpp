#pragma once
// The encoder of a video capture: the ffmpeg program, fed over two pipes (raw pictures at exactly
// 70 per second, raw samples), writing the video under a temporary name beside the final one.
#include <cstdint>
#include <string>
#include <vector>

#include "machine/pcm_format.hpp"

// Starts ffmpeg on the capture's file; with `music`, it takes samples of this format too. Ends
// the run when ffmpeg cannot be found or started, or the file cannot be made.
void StartEncoder(bool withMusic, const PcmFormat& music);
// Hands one display event's picture and its music to the encoder, which may take them later;
// ends the run when the encoder has stopped taking them.
void EncodeEvent(const std::uint8_t* screen, const std::uint8_t* palette,
                 const std::vector<std::uint8_t>& music);
// Hands over everything that waits, ends the input, waits for ffmpeg and renames the video into
// place; a failure turns the run's end into the failure (the final name is left as it was). When
// the program has been asked to end, ffmpeg gets only a moment, and a video cut short (its last
// event `lastEvent`) is kept under a name of its own.
void FinishEncoder(std::int64_t lastEvent);
