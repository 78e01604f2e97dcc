// SPDX-License-Identifier: MIT
#pragma once
// WAV files of PCM frames: 8-bit unsigned or 16-bit signed little-endian, mono or stereo.
#include <array>
#include <cstdint>
#include <string>

#include "outputs/output_file.hpp"
#include "machine/pcm_format.hpp"

inline constexpr std::size_t kWavHeaderBytes = 44;

// The RIFF header for `frames` frames in this format.
std::array<std::uint8_t, kWavHeaderBytes> WavHeader(const PcmFormat& format, std::uint32_t frames);

struct WavWriter {
  OutputFile out;
  PcmFormat format;
  std::uint32_t frames = 0;  // whole frames in the file
};

// Creates the file with an empty header; false when it cannot be written.
bool OpenWav(WavWriter& wav, const std::string& path, const PcmFormat& format);
// Appends frames in the writer's format (16-bit samples in native order); false on a failed
// write, after which nothing more is appended.
bool AppendWav(WavWriter& wav, const std::uint8_t* data, std::uint32_t frames);
// Writes the final header and puts the file in place. After a failed write the header is made
// to state the whole frames the file holds, the file keeps its temporary name, and the result
// is false.
bool FinishWav(WavWriter& wav);
bool WavOpen(const WavWriter& wav);
// The line that reports the failure.
std::string WavFailureText(const WavWriter& wav);
