// SPDX-License-Identifier: MIT
#pragma once
// The score of a module as one long run of rows, bars of 16 rows (one row a sixteenth note),
// in sections of whole bars that each set their own tempo, written in a compact text notation
// and cut into patterns at the end: 64 rows each, a new pattern at every section.
//
// Melody notation, one whitespace-separated token per row, "|" between bars (checked to fall
// on bar lines):
//   .        nothing new in this row: a note sounds on
//   C-5 G#4  a note: letter, "-" or "#", octave
//   ^^^      cut the sounding note
//   v40      set the volume (0 to 64), alone or after a note ("A-4v40")
//   H42 D01  an effect, alone or last in a token ("E-5v44H42")
// Drum notation: "x" a hit at the part's volume, "o" a ghost note at half of it, "." nothing.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/datagen/s3m_writer.hpp"

namespace score {

constexpr int kBarRows = 16;

// Pitches are semitone numbers, 12 x octave + semitone: C-4 is 48, A-4 is 57.
struct Chord {
  std::string_view name;
  int root;                    // the bass note, in octave 2 or 3
  std::array<int, 3> voicing;  // three close pad voices, low to high
  bool raisedSeventh;          // the leading tone G# stands in for G in this chord's scale
};

struct Score {
  int channels = 0;
  int bars = 0;
  std::vector<s3m::Cell> cells;      // rows x channels
  std::vector<const Chord*> chords;  // one per bar, null until set
  struct Section {
    int firstBar;
    int tempo;  // beats a minute at six ticks a row
  };
  std::vector<Section> sections;  // in order; the first starts at bar 0

  Score(int channelCount, int barCount);
  int Rows() const { return bars * kBarRows; }
  s3m::Cell& At(int row, int channel);
};

// Sets the chords of consecutive bars from a list of names ("Am F C G").
void SetChords(Score& score, int firstBar, std::string_view names);

// Writes a melody in melody notation from the start of `firstBar`. A note without a volume
// of its own gets `volume` (if it is not s3m::kNoVolume).
void Put(Score& score, int channel, int firstBar, int instrument, int volume,
         std::string_view text);

// Writes a drum part in drum notation, the hits played at C-4. A text of whole bars shorter
// than `bars` is repeated to fill them.
void Hits(Score& score, int channel, int firstBar, int bars, int instrument, int volume,
          std::string_view text);

// A bass line: a one-bar rhythm of chord degrees, played over each bar's chord. "R" the
// root, "O" the root an octave up, "5" the fifth, lower case the same but softer, "^" a
// cut, "." nothing.
void BassLine(Score& score, int channel, int firstBar, int bars, int instrument, int volume,
              std::string_view rhythm);

// Sustained chords: voice k of each bar's voicing on channel firstChannel + k, struck at the
// start of the bar.
void PadChords(Score& score, int firstChannel, int firstBar, int bars, int instrument, int volume);

// An arpeggio: a one-bar figure of digits indexing the chord's voicing raised an octave and
// continued upward (0, 1, 2 the voicing, 3, 4, 5 the same an octave higher), "." nothing.
// Notes on the beat get `volume`, the others four fifths of it.
void Arpeggio(Score& score, int channel, int firstBar, int bars, int instrument, int volume,
              std::string_view figure);

// Copies the notes, cuts, volumes, vibrato and volume slides of a stretch of one channel to
// another, `delayRows` later and at `percent` of the volume: a tape echo.
void Echo(Score& score, int from, int to, int firstBar, int bars, int delayRows, int percent);

// Doubles the notes of a stretch of one channel a diatonic third lower in A minor (with G#
// in chords that ask for it) on another channel, with its own instrument and volume. Where
// that third would lie a semitone above a tone of the bar's chord, the nearest chord tone at
// least a minor third down is taken instead.
void HarmonyBelow(Score& score, int from, int to, int firstBar, int bars, int instrument,
                  int volume);

// Adds vibrato to every note of a stretch that is held at least `minRows` rows, from its
// fourth row on, where the row has no effect of its own.
void DelayedVibrato(Score& score, int channel, int firstBar, int bars, int minRows,
                    std::uint8_t info);

// Sets an effect in one row.
void Effect(Score& score, int channel, int row, char letter, std::uint8_t info);

// Starts a section at `firstBar` (after the previous one) played at `tempo`.
void StartSection(Score& score, int firstBar, int tempo);

// Lowers the global volume from full to nothing over `rows` rows from `firstRow`, one step a
// row, on `channel`: the fade of a closing chord.
void GlobalFade(Score& score, int channel, int firstRow, int rows);

// The score cut into patterns, to be played in order: each section from a pattern of its own
// (a pattern break ends a short one), its tempo set in its first row, which is where the
// tempo is ever set; then one silent pattern that cuts every channel and repeats itself, so
// that the song ends for good however long the player is asked to go on.
std::vector<s3m::Pattern> Patterns(const Score& score);

}  // namespace score
