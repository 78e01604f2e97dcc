// SPDX-License-Identifier: MIT
#include "outputs/wav_writer.hpp"

#include <bit>
#include <cstring>
#include <vector>

namespace {
// Stores the low 16 bits of `v`, low byte first whatever the host's byte order; higher bits are
// dropped, so 0x1234 becomes 34 12.
void Put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}
}  // namespace

std::array<std::uint8_t, kWavHeaderBytes> WavHeader(const PcmFormat& format, std::uint32_t frames) {
  std::array<std::uint8_t, kWavHeaderBytes> h{};
  const auto block = static_cast<std::uint32_t>(FrameBytes(format));
  const std::uint32_t dataBytes = frames * block;
  std::memcpy(&h[0], "RIFF", 4);
  // The RIFF size leaves out its own first eight bytes: 36 is the rest of the header, offsets 8 to
  // 43.
  Put32(&h[4], 36 + dataBytes);
  std::memcpy(&h[8], "WAVEfmt ", 8);
  Put32(&h[16], 16);
  Put16(&h[20], 1);  // integer PCM
  Put16(&h[22], static_cast<std::uint32_t>(format.channels));
  Put32(&h[24], static_cast<std::uint32_t>(format.rate));
  // Bytes per second: 44100 Hz with 4-byte frames gives 176400.
  Put32(&h[28], static_cast<std::uint32_t>(format.rate) * block);
  Put16(&h[32], block);
  Put16(&h[34], static_cast<std::uint32_t>(format.bits));
  std::memcpy(&h[36], "data", 4);
  Put32(&h[40], dataBytes);
  return h;
}

bool OpenWav(WavWriter& wav, const std::string& path, const PcmFormat& format) {
  wav = WavWriter{};
  wav.format = format;
  if (!OpenOutput(wav.out, path)) return false;
  // A header for zero frames holds the place, so samples can be appended before their number is
  // known; FinishWav writes the real count over it.
  const auto header = WavHeader(format, 0);
  return WriteOutput(wav.out, header.data(), header.size());
}

bool AppendWav(WavWriter& wav, const std::uint8_t* data, std::uint32_t frames) {
  const std::size_t bytes = frames * FrameBytes(wav.format);
  bool ok;
  // WAV samples are little-endian; a big-endian host swaps 16-bit ones in a copy, since `data`
  // belongs to the caller.
  if (wav.format.bits == 16 && std::endian::native == std::endian::big) {
    std::vector<std::uint8_t> swapped(data, data + bytes);
    for (std::size_t i = 0; i + 1 < bytes; i += 2) std::swap(swapped[i], swapped[i + 1]);
    ok = WriteOutput(wav.out, swapped.data(), bytes);
  } else {
    ok = WriteOutput(wav.out, data, bytes);
  }
  // Counted only after a successful write, because the final header is made from this number.
  if (ok) wav.frames += frames;
  return ok;
}

// True when no file is open, so a repeated call does no harm; false after an earlier write error,
// even when the header could be repaired.
bool FinishWav(WavWriter& wav) {
  if (!OutputOpen(wav.out)) return true;
  const int writeError = wav.out.error;
  if (writeError) {
    // Only what reached the file counts: whole frames after a complete header.
    const std::uint64_t block = FrameBytes(wav.format);
    const std::uint64_t data =
        wav.out.written > kWavHeaderBytes ? wav.out.written - kWavHeaderBytes : 0;
    // The division drops a partly written frame: 1006 data bytes in 4-byte frames give 251 frames,
    // and the file is cut after 1004.
    wav.frames = static_cast<std::uint32_t>(data / block);
    wav.out.error = 0;  // the repair below is written all the same
    TruncateOutput(wav.out, kWavHeaderBytes + wav.frames * block);
  }
  // A file written directly (a device or a pipe) cannot be written over: its header stays empty.
  const auto header = WavHeader(wav.format, wav.frames);
  if (OutputSeekable(wav.out)) WriteOutputAt(wav.out, 0, header.data(), header.size());
  if (writeError) {
    // The first error goes back in place, so a caller that reports `wav.out` afterwards still
    // finds the original cause.
    wav.out.error = writeError;
    AbandonOutput(wav.out, true);
    return false;
  }
  return CommitOutput(wav.out);
}

bool WavOpen(const WavWriter& wav) { return OutputOpen(wav.out); }

std::string WavFailureText(const WavWriter& wav) {
  return OutputFailureText(wav.out, "the WAV file");
}
