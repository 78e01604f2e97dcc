/*
 * Writes a header before the length is known, then the samples, then goes back and overwrites the
 * header with the final count. The calls run OpenWav, AppendWav as often as needed, FinishWav; the
 * WavWriter carries the open file and the frame count between them.
 */
#include "platform/wav_writer.hpp"

#include <bit>
#include <cstring>
#include <vector>

namespace {
// Low byte first on any host; bits above the lowest 16 are dropped.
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
  // The RIFF size leaves out the file's first 8 bytes: 44 - 8 = 36, so 400 data bytes give 436.
  Put32(&h[4], 36 + dataBytes);
  std::memcpy(&h[8], "WAVEfmt ", 8);
  Put32(&h[16], 16);
  Put16(&h[20], 1);  // integer PCM
  Put16(&h[22], static_cast<std::uint32_t>(format.channels));
  Put32(&h[24], static_cast<std::uint32_t>(format.rate));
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
  wav.file = std::fopen(path.c_str(), "wb");
  if (!wav.file) return false;
  const auto header = WavHeader(format, 0);
  return std::fwrite(header.data(), 1, header.size(), wav.file) == header.size();
}

bool AppendWav(WavWriter& wav, const std::uint8_t* data, std::uint32_t frames) {
  const std::size_t bytes = frames * FrameBytes(wav.format);
  bool ok;
  if (wav.format.bits == 16 && std::endian::native == std::endian::big) {
    // The caller's data is read-only, so the bytes are swapped in a copy.
    std::vector<std::uint8_t> swapped(data, data + bytes);
    for (std::size_t i = 0; i + 1 < bytes; i += 2) std::swap(swapped[i], swapped[i + 1]);
    ok = std::fwrite(swapped.data(), 1, bytes, wav.file) == bytes;
  } else {
    ok = std::fwrite(data, 1, bytes, wav.file) == bytes;
  }
  if (ok) wav.frames += frames;
  return ok;
}

bool FinishWav(WavWriter& wav) {
  if (!wav.file) return true;
  const auto header = WavHeader(wav.format, wav.frames);
  bool ok = std::fseek(wav.file, 0, SEEK_SET) == 0 &&
            std::fwrite(header.data(), 1, header.size(), wav.file) == header.size();
  // fclose stands first so that it runs even when the header write failed; it also flushes, so its
  // result can reveal a late write error.
  ok = std::fclose(wav.file) == 0 && ok;
  wav.file = nullptr;
  return ok;
}
