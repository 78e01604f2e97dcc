// SPDX-License-Identifier: MIT
// The score notation and the arranging helpers. A mistake in the written score (a token the
// notation does not know, a bar line off the beat, a note outside the key where a harmony is
// asked for, a part running past the end) ends the generator with a message naming it.
#include "tools/datagen/module_score.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace score {
namespace {

// Turns text parts into a grid of cells, one per row and channel, and cuts that grid into
// patterns. SetChords has to cover a bar before BassLine, PadChords, Arpeggio or HarmonyBelow work
// in it, as they look its chord up. Echo, HarmonyBelow and DelayedVibrato read notes already in
// the grid, so they come after the parts they build on. Patterns comes last and needs at least one
// StartSection. Fail does not return, so the code after a check can rely on what was checked.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "make-data: score: %s\n", what.c_str());
  std::exit(1);
}

// Score::chords keeps pointers into this table, which lasts as long as the program. E is the one
// entry with the raised seventh: its lowest voice, 44, is G#3.
constexpr Chord kChords[] = {
    {"Am", 33, {45, 48, 52}, false},  // A-2; A-3 C-4 E-4
    {"F", 29, {45, 48, 53}, false},   // F-2; A-3 C-4 F-4
    {"C", 36, {43, 48, 52}, false},   // C-3; G-3 C-4 E-4
    {"G", 31, {43, 47, 50}, false},   // G-2; G-3 B-3 D-4
    {"Dm", 38, {45, 50, 53}, false},  // D-3; A-3 D-4 F-4
    {"Em", 28, {43, 47, 52}, false},  // E-2; G-3 B-3 E-4
    {"E", 28, {44, 47, 52}, true},    // E-2; G#3 B-3 E-4
};

// The views point into `text`, so they are good only while its characters live. Runs of blanks and
// blanks at either end give no empty tokens.
std::vector<std::string_view> Tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\n' && text[j] != '\t') ++j;
    if (j > i) tokens.push_back(text.substr(i, j - i));
    i = j;
  }
  return tokens;
}

// The tokens of a part, one per row, without the bar lines, which must each fall on the
// start of a bar; the part must fill whole bars.
std::vector<std::string_view> Rows(std::string_view text) {
  std::vector<std::string_view> rows;
  for (const auto token : Tokens(text)) {
    if (token == "|") {
      // Passes after 0, 16 or 32 rows, so a bar line may also open or close a text; after 15 rows
      // it fails.
      if (rows.size() % kBarRows != 0) {
        Fail("bar line after " + std::to_string(rows.size()) + " rows in \"" + std::string(text) +
             "\"");
      }
      continue;
    }
    rows.push_back(token);
  }
  if (rows.empty() || rows.size() % kBarRows != 0) {
    Fail(std::to_string(rows.size()) + " rows, not whole bars, in \"" + std::string(text) + "\"");
  }
  return rows;
}

// The offset may be longer than a bar: bar 2 with offset 20 is row 52. That is how a text of
// several bars is placed from its first bar alone.
int RowOf(const Score& score, int bar, std::size_t offset) {
  const auto row = static_cast<int>(bar * kBarRows + static_cast<int>(offset));
  if (bar < 0 || row >= score.Rows()) Fail("a part runs past the end of the score");
  return row;
}

std::uint8_t NoteByte(int pitch) {
  if (pitch < 0 || pitch >= 8 * 12) Fail("pitch " + std::to_string(pitch) + " out of range");
  return s3m::Note(pitch / 12, pitch % 12);
}

// Reads the octave from the high four bits and the semitone from the low four: 0x49 gives 4 * 12 +
// 9 = 57, A-4. Cut and empty markers are not pitches and have to be ruled out before the call.
int PitchOf(std::uint8_t note) { return (note >> 4) * 12 + (note & 15); }

// Adding 50 before the division rounds to the nearest step: 45 at 70 percent is 3200 / 100 = 32,
// where plain division would give 31.
int Scale(int volume, int percent) { return std::clamp((volume * percent + 50) / 100, 0, 64); }

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
int HexValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

// Parses one melody token into a cell; `volume` goes to a note that has none of its own.
s3m::Cell ParseToken(std::string_view token, int instrument, int volume) {
  // The token is consumed from left to right, with `at` marking how far: note or cut, then volume,
  // then effect. Each part may be missing but the order is fixed, so "v44H42" parses and "H42v44"
  // is refused.
  s3m::Cell cell;
  if (token == ".") return cell;
  std::size_t at = 0;
  const auto bad = [&] { Fail("unknown token \"" + std::string(token) + "\""); };
  if (token.substr(0, 3) == "^^^") {
    cell.note = s3m::kNoteCut;
    at = 3;
  } else if (token.size() >= 3 && token[0] >= 'A' && token[0] <= 'G' &&
             (token[1] == '-' || token[1] == '#') && token[2] >= '0' && token[2] <= '7') {
    // Octaves turn over at C, so A and B carry the highest semitones: A-4 is 4 * 12 + 9 = 57.
    static constexpr int kLetter[] = {9, 11, 0, 2, 4, 5, 7};  // A to G
    int semitone = kLetter[token[0] - 'A'];
    if (token[1] == '#') {
      // No black key follows B or E. B# would also reach semitone 12 and spill into the next
      // octave.
      if (token[0] == 'B' || token[0] == 'E') bad();
      ++semitone;
    }
    cell.note = NoteByte((token[2] - '0') * 12 + semitone);
    cell.instrument = static_cast<std::uint8_t>(instrument);
    if (volume != s3m::kNoVolume) cell.volume = static_cast<std::uint8_t>(volume);
    at = 3;
  }
  if (at < token.size() && token[at] == 'v') {
    // Exactly two digits are needed, so a volume of 5 is written "v05".
    if (at + 3 > token.size() || !std::isdigit(static_cast<unsigned char>(token[at + 1])) ||
        !std::isdigit(static_cast<unsigned char>(token[at + 2]))) {
      bad();
    }
    const int v = (token[at + 1] - '0') * 10 + (token[at + 2] - '0');
    if (v > 64) bad();
    cell.volume = static_cast<std::uint8_t>(v);
    at += 3;
  }
  if (at < token.size()) {
    // What remains must be one capital letter and two upper-case hex digits and nothing more. H42
    // stores 4 * 16 + 2 = 66 as its info.
    if (at + 3 != token.size() || token[at] < 'A' || token[at] > 'Z' || !IsHex(token[at + 1]) ||
        !IsHex(token[at + 2])) {
      bad();
    }
    cell.command = s3m::Command(token[at]);
    cell.info = static_cast<std::uint8_t>(HexValue(token[at + 1]) * 16 + HexValue(token[at + 2]));
    at += 3;
  }
  return cell;
}

// Writes the parts of `from` that it has into `to`.
void Merge(s3m::Cell& to, const s3m::Cell& from) {
  // Fields the token leaves out keep what the cell already holds, so a later Put can lay volumes
  // or effects over notes written earlier. The instrument travels with the note, and the info with
  // its command.
  if (from.note != s3m::kNoNote) {
    to.note = from.note;
    to.instrument = from.instrument;
  }
  if (from.volume != s3m::kNoVolume) to.volume = from.volume;
  if (from.command != 0) {
    to.command = from.command;
    to.info = from.info;
  }
}

const Chord& ChordAt(const Score& score, int row) {
  const Chord* chord = score.chords[static_cast<std::size_t>(row / kBarRows)];
  if (chord == nullptr) Fail("bar " + std::to_string(row / kBarRows) + " has no chord");
  return *chord;
}

// The figure of a one-bar rhythm: exactly 16 tokens.
std::vector<std::string_view> OneBar(std::string_view text) {
  auto rows = Rows(text);
  if (rows.size() != kBarRows)
    Fail("a one-bar figure has " + std::to_string(rows.size()) + " rows");
  return rows;
}

void Note(s3m::Cell& cell, int pitch, int instrument, int volume) {
  // Unlike Merge, this replaces note, instrument and volume together; an effect already in the
  // cell stays.
  cell.note = NoteByte(pitch);
  cell.instrument = static_cast<std::uint8_t>(instrument);
  cell.volume = static_cast<std::uint8_t>(volume);
}

}  // namespace

Score::Score(int channelCount, int barCount)
    : channels(channelCount),
      bars(barCount),
      cells(static_cast<std::size_t>(barCount) * kBarRows * channelCount),
      chords(static_cast<std::size_t>(barCount), nullptr) {}

s3m::Cell& Score::At(int row, int channel) {
  // Cells lie row after row: with 8 channels, row 2 of channel 3 is cell 19. The caller keeps both
  // numbers in range.
  return cells[static_cast<std::size_t>(row) * channels + channel];
}

void SetChords(Score& score, int firstBar, std::string_view names) {
  int bar = firstBar;
  // Uses Tokens and not Rows, because one name stands for a whole bar. A "|" here would be refused
  // as an unknown chord.
  for (const auto name : Tokens(names)) {
    const auto* found = std::find_if(std::begin(kChords), std::end(kChords),
                                     [&](const Chord& c) { return c.name == name; });
    if (found == std::end(kChords)) Fail("unknown chord " + std::string(name));
    if (bar < 0 || bar >= score.bars) Fail("chords run past the end of the score");
    score.chords[static_cast<std::size_t>(bar++)] = found;
  }
}

void Put(Score& score, int channel, int firstBar, int instrument, int volume,
         std::string_view text) {
  const auto rows = Rows(text);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Merge(score.At(RowOf(score, firstBar, i), channel), ParseToken(rows[i], instrument, volume));
  }
}

void Hits(Score& score, int channel, int firstBar, int bars, int instrument, int volume,
          std::string_view text) {
  const auto rows = Rows(text);
  const std::size_t total = static_cast<std::size_t>(bars) * kBarRows;
  for (std::size_t i = 0; i < total; ++i) {
    // The text wraps round: with a one-bar text, row 20 takes token 4 again. A text longer than
    // `bars` is cut off at `total`.
    const auto token = rows[i % rows.size()];
    int v;
    if (token == "x") {
      v = volume;
    } else if (token == "o") {
      v = Scale(volume, 50);
    } else if (token == ".") {
      continue;
    } else {
      Fail("unknown drum token \"" + std::string(token) + "\"");
    }
    Note(score.At(RowOf(score, firstBar, i), channel), 48, instrument, v);
  }
}

void BassLine(Score& score, int channel, int firstBar, int bars, int instrument, int volume,
              std::string_view rhythm) {
  const auto figure = OneBar(rhythm);
  for (int bar = firstBar; bar < firstBar + bars; ++bar) {
    for (std::size_t i = 0; i < figure.size(); ++i) {
      const int row = RowOf(score, bar, i);
      // Looked up for each row from its own bar, so one figure follows the changes. Over Am, root
      // 33, "O" plays 45 and "5" plays 40, E-3; at volume 50 the soft letters get 35.
      const int root = ChordAt(score, row).root;
      s3m::Cell& cell = score.At(row, channel);
      // A token of several characters becomes '?', which no case accepts, so the default branch
      // reports it whole.
      const char c = figure[i].size() == 1 ? figure[i][0] : '?';
      switch (c) {
        case 'R':
          Note(cell, root, instrument, volume);
          break;
        case 'r':
          Note(cell, root, instrument, Scale(volume, 70));
          break;
        case 'O':
          Note(cell, root + 12, instrument, volume);
          break;
        case 'o':
          Note(cell, root + 12, instrument, Scale(volume, 70));
          break;
        case '5':
          Note(cell, root + 7, instrument, volume);
          break;
        case '^':
          cell.note = s3m::kNoteCut;
          break;
        case '.':
          break;
        default:
          Fail("unknown bass token \"" + std::string(figure[i]) + "\"");
      }
    }
  }
}

void PadChords(Score& score, int firstChannel, int firstBar, int bars, int instrument, int volume) {
  for (int bar = firstBar; bar < firstBar + bars; ++bar) {
    // Just the first row of each bar is written, on three neighbouring channels; the other 15 rows
    // keep what they hold.
    const int row = RowOf(score, bar, 0);
    const Chord& chord = ChordAt(score, row);
    for (int k = 0; k < 3; ++k)
      Note(score.At(row, firstChannel + k), chord.voicing[k], instrument, volume);
  }
}

void Arpeggio(Score& score, int channel, int firstBar, int bars, int instrument, int volume,
              std::string_view figure) {
  const auto steps = OneBar(figure);
  for (int bar = firstBar; bar < firstBar + bars; ++bar) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      if (steps[i] == ".") continue;
      if (steps[i].size() != 1 || steps[i][0] < '0' || steps[i][0] > '5') {
        Fail("unknown arpeggio token \"" + std::string(steps[i]) + "\"");
      }
      // The remainder by 3 picks the voice and the quotient adds an octave to the fixed one. Over
      // Am, 4 picks 48 and adds 24, giving 72, C-6.
      const int k = steps[i][0] - '0';
      const int row = RowOf(score, bar, i);
      const int pitch =
          ChordAt(score, row).voicing[static_cast<std::size_t>(k % 3)] + 12 * (1 + k / 3);
      Note(score.At(row, channel), pitch, instrument, i % 4 == 0 ? volume : Scale(volume, 80));
    }
  }
}

void Echo(Score& score, int from, int to, int firstBar, int bars, int delayRows, int percent) {
  const int first = RowOf(score, firstBar, 0);
  const int end = first + bars * kBarRows;
  // Source rows whose copy would land past the score are dropped, while a copy may well land after
  // the end of the stretch itself.
  for (int row = first; row < end && row + delayRows < score.Rows(); ++row) {
    // Copied before the target is written. If `from` and `to` are the same channel, later rows
    // read the echoes laid down earlier, so these repeat and fade again.
    const s3m::Cell src = score.At(row, from);
    s3m::Cell& dst = score.At(row + delayRows, to);
    if (src.note != s3m::kNoNote) {
      dst.note = src.note;
      dst.instrument = src.instrument;
      // A cut takes no volume. A note without one counts as full, so at 50 percent it echoes at
      // 32.
      if (src.note != s3m::kNoteCut) {
        dst.volume = static_cast<std::uint8_t>(
            Scale(src.volume == s3m::kNoVolume ? 64 : src.volume, percent));
      }
    } else if (src.volume != s3m::kNoVolume) {
      dst.volume = static_cast<std::uint8_t>(Scale(src.volume, percent));
    }
    // Other effects stay behind. Tempo or global volume, for one, acts on the whole song from any
    // channel, so a late copy would apply it a second time.
    if (src.command == s3m::Command('H') || src.command == s3m::Command('D')) {
      dst.command = src.command;
      dst.info = src.info;
    }
  }
}

void HarmonyBelow(Score& score, int from, int to, int firstBar, int bars, int instrument,
                  int volume) {
  const int first = RowOf(score, firstBar, 0);
  const int end = first + bars * kBarRows;
  for (int row = first; row < end; ++row) {
    const s3m::Cell src = score.At(row, from);
    if (src.note == s3m::kNoNote) continue;
    s3m::Cell& dst = score.At(row, to);
    if (src.note == s3m::kNoteCut) {
      dst.note = s3m::kNoteCut;
      continue;
    }
    int scale[7] = {9, 11, 0, 2, 4, 5, 7};  // A natural minor, from A
    // G# then replaces G in the scale, so a plain G over such a chord counts as outside the key
    // and ends the run.
    if (ChordAt(score, row).raisedSeventh) scale[6] = 8;
    const int pitch = PitchOf(src.note);
    const int* degree = std::find(std::begin(scale), std::end(scale), pitch % 12);
    if (degree == std::end(scale)) {
      Fail("a note outside the key at row " + std::to_string(row) + " cannot be harmonised");
    }
    const Chord& chord = ChordAt(score, row);
    const auto isChordTone = [&](int pc) {
      return std::any_of(chord.voicing.begin(), chord.voicing.end(),
                         [&](int v) { return v % 12 == pc; });
    };
    // Adding 5 modulo 7 steps two scale degrees down, and the outer modulo 12 keeps the distance
    // positive across the octave. C-4, 48, is degree 2, so its third is degree 0, A: the distance
    // is (0 - 9 + 12) % 12 = 3, giving 45, A-3.
    int harmony = pitch - (pitch % 12 - scale[(degree - scale + 5) % 7] + 12) % 12;
    // Adding 11 modulo 12 names the semitone just below. A-4, 57, over Am first gives F-4, 53,
    // which rubs against the chord's E; the search starts at 54 and stops at 52, E-4.
    if (!isChordTone(harmony % 12) && isChordTone((harmony + 11) % 12)) {
      // A semitone above a chord tone it would grate: take the nearest chord tone at least a
      // minor third down instead.
      harmony = pitch - 3;
      while (!isChordTone(harmony % 12)) --harmony;
    }
    Note(dst, harmony, instrument, volume);
  }
}

void DelayedVibrato(Score& score, int channel, int firstBar, int bars, int minRows,
                    std::uint8_t info) {
  const int first = RowOf(score, firstBar, 0);
  const int end = first + bars * kBarRows;
  for (int row = first; row < end; ++row) {
    const s3m::Cell& cell = score.At(row, channel);
    if (cell.note == s3m::kNoNote || cell.note == s3m::kNoteCut) continue;
    // Finds where the note ends: at the next note or cut, or at the end of the stretch, so holding
    // beyond it does not count. Rows with just a volume or an effect do not end it.
    int next = row + 1;
    while (next < end && score.At(next, channel).note == s3m::kNoNote) ++next;
    if (next - row < minRows) continue;
    // A note in row 0 with the next in row 8 is held 8 rows; if that reaches `minRows`, rows 3 to
    // 7 get vibrato.
    for (int r = row + 3; r < next; ++r) {
      s3m::Cell& held = score.At(r, channel);
      if (held.command == 0) {
        held.command = s3m::Command('H');
        held.info = info;
      }
    }
  }
}

void Effect(Score& score, int channel, int row, char letter, std::uint8_t info) {
  if (row < 0 || row >= score.Rows()) Fail("an effect lies outside the score");
  s3m::Cell& cell = score.At(row, channel);
  // A cell holds a single effect, so whatever was there is replaced.
  cell.command = s3m::Command(letter);
  cell.info = info;
}

void StartSection(Score& score, int firstBar, int tempo) {
  // With no section yet, -1 lets bar 0 through the order test, and the last condition then accepts
  // no other bar. Patterns relies on this: rows before the first section would not be cut into any
  // pattern.
  const int previous = score.sections.empty() ? -1 : score.sections.back().firstBar;
  if (firstBar <= previous || firstBar >= score.bars || (score.sections.empty() && firstBar != 0)) {
    Fail("section at bar " + std::to_string(firstBar) + " out of order");
  }
  // Patterns stores the tempo in an effect's single info byte, hence the upper limit.
  if (tempo < 32 || tempo > 255) Fail("tempo " + std::to_string(tempo) + " out of range");
  score.sections.push_back({firstBar, tempo});
}

void GlobalFade(Score& score, int channel, int firstRow, int rows) {
  for (int i = 0; i < rows; ++i) {
    // The part taken away is rounded up, so the very first row is already below 64 and the last
    // lands on 0. Over 16 rows the values run 60, 56 and so on down to 0; over 48 rows the first
    // is 62.
    Effect(score, channel, firstRow + i, 'V',
           static_cast<std::uint8_t>(64 - (64 * (i + 1) + rows - 1) / rows));
  }
}

namespace {
// Puts an effect into the first channel of a pattern row that has none.
void FreeEffect(s3m::Pattern& p, int row, char letter, std::uint8_t info) {
  // Tempo and pattern break act on the whole song whichever channel holds them, so any free cell
  // in the row will do.
  for (int ch = 0; ch < p.channels; ++ch) {
    s3m::Cell& cell = p.At(row, ch);
    if (cell.command != 0) continue;
    cell.command = s3m::Command(letter);
    cell.info = info;
    return;
  }
  Fail("no channel free for an effect in a pattern row");
}
}  // namespace

std::vector<s3m::Pattern> Patterns(const Score& score) {
  if (score.sections.empty()) Fail("the score has no sections");
  std::vector<s3m::Pattern> patterns;
  for (std::size_t k = 0; k < score.sections.size(); ++k) {
    const int begin = score.sections[k].firstBar * kBarRows;
    // A section ends where the next begins, and the last one at the end of the score.
    const int end =
        k + 1 < score.sections.size() ? score.sections[k + 1].firstBar * kBarRows : score.Rows();
    for (int first = begin; first < end; first += s3m::kRows) {
      // A section of 5 bars has 80 rows: one full pattern of 64, then one using 16.
      const int rows = std::min(s3m::kRows, end - first);
      s3m::Pattern p(score.channels);
      for (int row = 0; row < rows; ++row) {
        for (int ch = 0; ch < score.channels; ++ch) {
          p.At(row, ch) = score.cells[static_cast<std::size_t>(first + row) * score.channels + ch];
        }
      }
      if (first == begin) {
        FreeEffect(p, 0, 'T', static_cast<std::uint8_t>(score.sections[k].tempo));
      }
      // The break sits in the last used row, so that row still plays in full before the song moves
      // to row 0 of the next pattern. Without it the unused rows would play as a pause.
      if (rows < s3m::kRows) FreeEffect(p, rows - 1, 'C', 0);
      patterns.push_back(std::move(p));
    }
  }
  s3m::Pattern stop(score.channels);
  for (int ch = 0; ch < score.channels; ++ch) stop.At(0, ch).note = s3m::kNoteCut;
  stop.At(0, 0).command = s3m::Command('B');
  // Taken before the push, so this is the stop pattern's own index. B jumps to a place in the play
  // order, so it points back to itself only if the patterns are played once each in the order
  // returned, and the index has to fit in a byte.
  stop.At(0, 0).info = static_cast<std::uint8_t>(patterns.size());
  patterns.push_back(std::move(stop));
  return patterns;
}

}  // namespace score
