// SPDX-License-Identifier: MIT
// Scream Tracker 3 module writer. Layout of the file, every part starting on a 16-byte
// paragraph so that a parapointer (offset / 16) can name it:
//   song header (96 bytes), order list, instrument and pattern parapointers, pan table;
//   the instrument headers (80 bytes each);
//   the packed patterns;
//   the sample data, unsigned 8-bit.
#include "tools/datagen/s3m_writer.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace s3m {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "make-data: S3M: %s\n", what.c_str());
  std::exit(1);
}

void Put16(Bytes& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<std::uint8_t>(value);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(Bytes& out, std::size_t at, std::uint32_t value) {
  Put16(out, at, value & 0xFFFF);
  Put16(out, at + 2, value >> 16);
}

// Copies at most `size - 1` characters, so a terminating zero always follows.
void PutText(Bytes& out, std::size_t at, const std::string& text, std::size_t size) {
  const std::size_t n = std::min(text.size(), size - 1);
  std::copy_n(text.begin(), n, out.begin() + static_cast<std::ptrdiff_t>(at));
}

void PadToParagraph(Bytes& out) { out.resize((out.size() + 15) / 16 * 16, 0); }

// The parapointer of the data about to be appended.
std::uint32_t Paragraph(const Bytes& out) { return static_cast<std::uint32_t>(out.size() / 16); }

// Row by row: for each non-empty cell a "what" byte (channel in bits 0-4, bit 5 note and
// instrument follow, bit 6 volume, bit 7 command and info), then a zero ending the row. The
// two leading bytes hold the packed length, themselves included.
Bytes PackPattern(const Pattern& pattern) {
  Bytes packed(2, 0);
  for (int row = 0; row < kRows; ++row) {
    for (int ch = 0; ch < pattern.channels; ++ch) {
      const Cell& c = pattern.At(row, ch);
      if (c.Empty()) continue;
      std::uint8_t what = static_cast<std::uint8_t>(ch);
      const bool hasNote = c.note != kNoNote || c.instrument != 0;
      if (hasNote) what |= 0x20;
      if (c.volume != kNoVolume) what |= 0x40;
      if (c.command != 0) what |= 0x80;
      packed.push_back(what);
      if (hasNote) {
        packed.push_back(c.note);
        packed.push_back(c.instrument);
      }
      if (c.volume != kNoVolume) packed.push_back(c.volume);
      if (c.command != 0) {
        packed.push_back(c.command);
        packed.push_back(c.info);
      }
    }
    packed.push_back(0);
  }
  Put16(packed, 0, static_cast<std::uint32_t>(packed.size()));
  return packed;
}

void Check(const Module& m) {
  const auto channels = static_cast<int>(m.pans.size());
  if (channels < 1 || channels > 16) Fail("channel count must be 1 to 16");
  if (m.samples.empty() || m.samples.size() > 99) Fail("instrument count must be 1 to 99");
  if (m.patterns.empty() || m.patterns.size() > 100) Fail("pattern count must be 1 to 100");
  if (m.orders.empty() || m.orders.size() > 255) Fail("order count must be 1 to 255");
  for (const auto pan : m.pans) {
    if (pan > 15) Fail("pan positions run from 0 to 15");
  }
  for (const auto order : m.orders) {
    if (order >= m.patterns.size()) Fail("an order names a missing pattern");
  }
  for (const auto& p : m.patterns) {
    if (p.channels != channels) Fail("a pattern has another channel count than the song");
    for (const auto& c : p.cells) {
      if (c.instrument > m.samples.size()) Fail("a cell names a missing instrument");
      if (c.volume != kNoVolume && c.volume > 64) Fail("a cell volume is above 64");
      if (c.note != kNoNote && c.note != kNoteCut && ((c.note & 15) > 11 || (c.note >> 4) > 7)) {
        Fail("a note is outside C-0 to B-7");
      }
    }
  }
  for (const auto& s : m.samples) {
    if (s.data.empty()) Fail("sample '" + s.name + "' is empty");
    if (s.volume > 64) Fail("sample '" + s.name + "' has a volume above 64");
    if (s.c2spd == 0 || s.c2spd > 65535) Fail("sample '" + s.name + "' has a bad C-4 rate");
    if (s.loop && !(s.loopStart < s.loopEnd && s.loopEnd <= s.data.size())) {
      Fail("sample '" + s.name + "' loops outside its data");
    }
  }
}

}  // namespace

Bytes Write(const Module& m) {
  Check(m);
  const auto channels = static_cast<int>(m.pans.size());
  std::vector<std::uint8_t> orders = m.orders;
  orders.push_back(kOrderEnd);
  if (orders.size() % 2 != 0) orders.push_back(kOrderEnd);  // the tracker keeps the count even

  Bytes out(96, 0);
  PutText(out, 0, m.title, 28);
  out[28] = 0x1A;
  out[29] = 16;  // file type: a Scream Tracker 3 module
  Put16(out, 32, static_cast<std::uint32_t>(orders.size()));
  Put16(out, 34, static_cast<std::uint32_t>(m.samples.size()));
  Put16(out, 36, static_cast<std::uint32_t>(m.patterns.size()));
  Put16(out, 38, 0);       // no special flags
  Put16(out, 40, 0x1320);  // written as by version 3.20
  Put16(out, 42, 2);       // sample data is unsigned
  out[44] = 'S';
  out[45] = 'C';
  out[46] = 'R';
  out[47] = 'M';
  out[48] = m.globalVolume;
  out[49] = m.initialSpeed;
  out[50] = m.initialTempo;
  out[51] = static_cast<std::uint8_t>((m.masterVolume & 0x7F) | 0x80);  // stereo
  out[52] = 16;   // click removal on 16 channels, the tracker's default
  out[53] = 252;  // a pan table follows the parapointers
  // Channel slots: alternately the left and right hardware channels L1, R1, L2, R2, ...; the
  // pan table then places each one exactly. Unused slots are marked off.
  for (int ch = 0; ch < kMaxChannels; ++ch) {
    out[64 + ch] = ch < channels ? static_cast<std::uint8_t>((ch % 2) * 8 + ch / 2) : 255;
  }
  out.insert(out.end(), orders.begin(), orders.end());
  const std::size_t instrumentPointers = out.size();
  out.resize(out.size() + 2 * m.samples.size(), 0);
  const std::size_t patternPointers = out.size();
  out.resize(out.size() + 2 * m.patterns.size(), 0);
  for (int ch = 0; ch < kMaxChannels; ++ch) {
    out.push_back(ch < channels ? static_cast<std::uint8_t>(0x20 | m.pans[ch]) : 0);
  }
  PadToParagraph(out);

  std::vector<std::size_t> headerAt;
  for (std::size_t i = 0; i < m.samples.size(); ++i) {
    Put16(out, instrumentPointers + 2 * i, Paragraph(out));
    headerAt.push_back(out.size());
    out.resize(out.size() + 80, 0);
  }

  for (std::size_t i = 0; i < m.patterns.size(); ++i) {
    const Bytes packed = PackPattern(m.patterns[i]);
    if (out.size() / 16 > 0xFFFF) Fail("patterns lie beyond the reach of a parapointer");
    Put16(out, patternPointers + 2 * i, Paragraph(out));
    out.insert(out.end(), packed.begin(), packed.end());
    PadToParagraph(out);
  }

  for (std::size_t i = 0; i < m.samples.size(); ++i) {
    const Sample& s = m.samples[i];
    const std::size_t h = headerAt[i];
    const std::uint32_t at = Paragraph(out);
    if (at > 0xFFFFFF) Fail("sample data lies beyond the reach of a parapointer");
    out[h] = 1;  // a digitised sample
    PutText(out, h + 1, s.fileName, 13);
    out[h + 13] = static_cast<std::uint8_t>(at >> 16);
    Put16(out, h + 14, at & 0xFFFF);
    Put32(out, h + 16, static_cast<std::uint32_t>(s.data.size()));
    Put32(out, h + 20, s.loop ? s.loopStart : 0);
    Put32(out, h + 24, s.loop ? s.loopEnd : 0);
    out[h + 28] = s.volume;
    out[h + 30] = 0;               // not packed
    out[h + 31] = s.loop ? 1 : 0;  // mono, 8-bit
    Put32(out, h + 32, s.c2spd);
    // The tracker's own address of the sample in sound-card memory; players take 1 as the
    // mark of a file saved by the tracker itself on a Sound Blaster, and then follow that
    // tracker's playback rules exactly.
    Put16(out, h + 40, 1);
    PutText(out, h + 48, s.name, 28);
    out[h + 76] = 'S';
    out[h + 77] = 'C';
    out[h + 78] = 'R';
    out[h + 79] = 'S';
    for (const auto point : s.data) out.push_back(static_cast<std::uint8_t>(point + 128));
    PadToParagraph(out);
  }
  return out;
}

}  // namespace s3m
