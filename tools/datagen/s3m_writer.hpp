// SPDX-License-Identifier: MIT
#pragma once
// A writer for Scream Tracker 3 modules: the 96-byte song header with its "SCRM" signature,
// the order list, one 80-byte header per instrument, packed patterns and unsigned 8-bit sample
// data, every part placed on a 16-byte paragraph and found through 16-bit parapointers.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen/dataset.hpp"

namespace s3m {

constexpr int kRows = 64;         // rows in every pattern
constexpr int kMaxChannels = 32;  // channel slots in the song header

constexpr std::uint8_t kNoNote = 255;
constexpr std::uint8_t kNoteCut = 254;
constexpr std::uint8_t kNoVolume = 255;
constexpr std::uint8_t kOrderEnd = 255;

// A note byte: the octave in the high nibble, the semitone (0 = C to 11 = B) in the low one.
constexpr std::uint8_t Note(int octave, int semitone) {
  return static_cast<std::uint8_t>((octave << 4) | semitone);
}

// The effect command for a letter of the tracker's notation: 'A' (set speed) is 1, 'T' (set
// tempo) is 20.
constexpr std::uint8_t Command(char letter) { return static_cast<std::uint8_t>(letter - 'A' + 1); }

// One channel in one row. Everything is optional: kNoNote, instrument 0, kNoVolume and
// command 0 each mean "nothing here", and a cell with none of them is not stored.
struct Cell {
  std::uint8_t note = kNoNote;
  std::uint8_t instrument = 0;  // 1-based
  std::uint8_t volume = kNoVolume;
  std::uint8_t command = 0;
  std::uint8_t info = 0;

  bool Empty() const {
    return note == kNoNote && instrument == 0 && volume == kNoVolume && command == 0;
  }
};

struct Pattern {
  int channels = 0;
  std::vector<Cell> cells;  // kRows x channels, row-major

  explicit Pattern(int channelCount)
      : channels(channelCount), cells(static_cast<std::size_t>(kRows) * channelCount) {}
  Cell& At(int row, int channel) {
    return cells[static_cast<std::size_t>(row) * channels + channel];
  }
  const Cell& At(int row, int channel) const {
    return cells[static_cast<std::size_t>(row) * channels + channel];
  }
};

// A digitised instrument: signed 8-bit sample points, played at `c2spd` points per second for
// the note C-4.
struct Sample {
  std::string name;      // up to 27 characters are kept
  std::string fileName;  // the 12-character DOS name
  std::vector<std::int8_t> data;
  std::uint32_t c2spd = 8363;
  std::uint8_t volume = 64;  // default volume, 0 to 64
  bool loop = false;
  std::uint32_t loopStart = 0;
  std::uint32_t loopEnd = 0;  // one past the last looped point
};

struct Module {
  std::string title;  // up to 27 characters are kept
  std::uint8_t globalVolume = 64;
  std::uint8_t masterVolume = 48;  // mixing level, 16 to 127; the writer adds the stereo flag
  std::uint8_t initialSpeed = 6;   // ticks per row
  std::uint8_t initialTempo = 125;
  // Default pan position (0 = left, 15 = right) of each channel in use; the channel count is
  // the size of this list.
  std::vector<std::uint8_t> pans;
  std::vector<std::uint8_t> orders;  // pattern numbers; the writer appends the end marker
  std::vector<Sample> samples;
  std::vector<Pattern> patterns;
};

// The whole module file. Inconsistent input (a pattern with another channel count, an order
// naming a missing pattern, a loop outside its sample, more than the format holds) ends the
// generator with a message: a broken module must never reach the data set.
Bytes Write(const Module& module);

}  // namespace s3m
