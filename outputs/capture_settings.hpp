// SPDX-License-Identifier: MIT
#pragma once
// What a video capture asks of the ffmpeg program: its whole command line for a quality and a
// container. Every choice is fixed, thread counts included, so that the same frames give the same
// video bytes on every machine.
#include <string>
#include <vector>

#include "machine/pcm_format.hpp"

// ffmpeg's arguments, the program's name first, for a capture at `quality` (high, lossless,
// small) into the container named by `extension` (mp4, mkv, webm), written to `output`. The
// pictures come on standard input (PackCaptureFrame's format, 70 a second); `music` is the format
// of the samples on descriptor 3, or null for a capture without music.
std::vector<std::string> CaptureEncoderArguments(const std::string& quality,
                                                 const std::string& extension,
                                                 const PcmFormat* music, const std::string& output);
// The music's codec and its settings for a capture at `quality` into `extension`'s container.
std::vector<std::string> CaptureAudioArguments(const std::string& quality,
                                               const std::string& extension);
// ffmpeg's input options for raw samples in `music`'s format read from `pipe` (an ffmpeg name,
// such as pipe:3), ending with its -i.
std::vector<std::string> CaptureMusicInputArguments(const PcmFormat& music, const char* pipe);
// ffmpeg's name of the container for `extension` (mp4, mkv, webm).
const char* CaptureContainer(const std::string& extension);
