#pragma once
// WAV files of PCM frames: 8-bit unsigned or 16-bit signed little-endian, mono or stereo.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/pcm_format.hpp"

inline constexpr std::size_t kWavHeaderBytes = 44;

// The RIFF header for `frames` frames in this format.
std::array<std::uint8_t, kWavHeaderBytes> WavHeader(const PcmFormat& format, std::uint32_t frames);

struct WavWriter {
  std::FILE* file = nullptr;
  PcmFormat format;
  std::uint32_t frames = 0;
};

// Creates the file with an empty header; false when it cannot be written.
bool OpenWav(WavWriter& wav, const std::string& path, const PcmFormat& format);
// Appends frames in the writer's format (16-bit samples in native order).
bool AppendWav(WavWriter& wav, const std::uint8_t* data, std::uint32_t frames);
// Writes the final header and closes the file.
bool FinishWav(WavWriter& wav);
