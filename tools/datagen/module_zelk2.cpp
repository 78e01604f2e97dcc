// SPDX-License-Identifier: MIT
// The demo's music, "zelk2.S3M": a piece in A minor near 126 beats a minute, 75 bars of 4/4
// in seven sections, each starting as its scene does (the scenes' first display events at
// 70 a second: 0, 1468, 1869, 3076, 5219, 8402 and 9066, the end after 10026), with a closing
// chord that fades out just before the last frame (2:23).
//
//   bars  0-10  intro      Am F C G ...    pads fade in, arpeggio, the theme's opening on bell
//   bars 11-13  build      Am F G          the beat comes in at once
//   bars 14-22  theme A    Am F C G ...    full beat, the lead's main theme with its echo
//   bars 23-38  theme B    Dm Am F E ...   a second theme, harmonised on the bell
//   bars 39-62  drift      F G Em Am ...   drums out, bell melody; the beat builds back up
//   bars 63-67  climax     Am F C G E      both themes' opening at full strength, harmony
//   bars 68-74  outro      Am F C G E Am   the beat thins out, a last chord fades away
#include <string>
#include <string_view>

#include "tools/datagen/dataset.hpp"
#include "tools/datagen/instruments.hpp"
#include "tools/datagen/module_score.hpp"
#include "tools/datagen/s3m_writer.hpp"

namespace {
using score::Score;

enum Channel {
  kKick,
  kSnare,
  kHat,
  kCrash,
  kBass,
  kPad,  // three channels: kPad, kPad + 1, kPad + 2
  kArp = kPad + 3,
  kLead,
  kEcho,
  kBell,
  kChannels
};

// Instrument numbers, in the order of the sample list below.
enum Instrument { iKick = 1, iSnare, iHat, iCrash, iBass, iPad, iLead, iPluck, iBell };

// Where each section starts, in bars, and its tempo. A bar of 16 rows at six ticks a row
// lasts 240 / tempo seconds; these tempos put every section start within about a tenth of a second
// of its scene's.
constexpr int kIntro = 0, kBuild = 11, kThemeA = 14, kThemeB = 23, kDrift = 39, kClimax = 63,
              kOutro = 68, kBars = 75;
struct SectionStart {
  int bar, tempo;
};
constexpr SectionStart kSections[] = {{kIntro, 126}, {kBuild, 125},  {kThemeA, 125}, {kThemeB, 125},
                                      {kDrift, 127}, {kClimax, 125}, {kOutro, 126}};

// ---- Melodies, one token per sixteenth ---------------------------------------------------

// The main theme, over Am F C G four times: a question, its answer, a climb to the high
// register, and the way back down.
constexpr std::string_view kThemeAQuestion =
    "E-5 . . . . . D-5 . C-5 . . . B-4 . C-5 . | A-4 . . . . . G-4 . A-4 . . . C-5 . . . |\n"
    "E-5 . . . G-5 . . . . . E-5 . D-5 . . . | D-5 . . . . . . . . . C-5 . B-4 . . . |\n";
constexpr std::string_view kThemeAAnswer =
    "E-5 . . . . . D-5 . C-5 . . . E-5 . A-5 . | A-5 . . . . . G-5 . F-5 . . . E-5 . F-5 . |\n"
    "G-5 . . . . . . . E-5 . . . C-5 . . . | D-5 . . . . . . . B-4 . . . D-5 . . . |\n";
constexpr std::string_view kThemeAClimb =
    "C-6 . . . B-5 . A-5 . . . E-5 . A-5 . . . | C-6 . . . B-5 . A-5 . . . F-5 . A-5 . B-5 . |\n"
    "C-6 . . . . . D-6 . E-6 . . . D-6 . C-6 . | B-5 . . . . . . . G-5 . . . A-5 . B-5 . |\n"
    "C-6 . . . . . B-5 . A-5 . . . G-5 . E-5 . | F-5 . . . . . E-5 . F-5 . . . A-5 . . . |\n"
    "G-5 . . . . . E-5 . C-5 . . . D-5 . E-5 . | D-5 . . . . . . . . . . . ^^^ . . . |\n";

// The second theme, longer notes over Dm Am F E twice, then F G Em Am and F G E E, ending on
// a high E that fades away.
constexpr std::string_view kThemeBFirst =
    "F-5 . . . . . . . E-5 . . . D-5 . . . | E-5 . . . . . . . . . . . C-5 . . . |\n"
    "A-4 . . . C-5 . . . F-5 . . . E-5 . . . | E-5 . . . . . . . D-5 . C-5 . B-4 . . . |\n"
    "F-5 . . . . . . . G-5 . . . A-5 . . . | E-5 . . . . . . . . . . . A-5 . G-5 . |\n"
    "F-5 . . . E-5 . . . D-5 . . . C-5 . . . | B-4 . . . . . . . . . . . G#4 . . . |\n";
constexpr std::string_view kThemeBSecond =
    "A-4 . . . C-5 . . . F-5 . . . . . E-5 . | D-5 . . . G-5 . . . B-5 . . . . . A-5 . |\n"
    "G-5 . . . . . . . E-5 . . . B-4 . . . | C-5 . . . . . . . . . . . E-5 . . . |\n"
    "F-5 . . . . . E-5 . F-5 . . . A-5 . . . | G-5 . . . . . F-5 . G-5 . . . B-5 . . . |\n"
    "G#5 . . . . . . . B-5 . . . . . . . | E-6 . . . . . . . D01 D01 D01 D01 D01 D01 D01 ^^^ |\n";

// The opening's last phrase on the bell, over Dm F E, asking for the beat.
constexpr std::string_view kIntroBell =
    "D-5 . . . F-5 . . . A-5 . . . . . . . | C-6 . . . . . . . A-5 . . . F-5 . . . |\n"
    "G#5 . . . . . . . B-5 . . . . . . . |\n";

// One bar over E that turns the theme back to its start.
constexpr std::string_view kThemeATurn = "G#4 . . . B-4 . . . D-5 . . . E-5 . . . |\n";
constexpr std::string_view kClimaxTurn = "E-5 . . . . . . . G#5 . . . B-5 . . . |\n";

// The drift's bell melody over F G Em Am twice, and the lead's climb over Dm Dm E E.
constexpr std::string_view kDriftBell =
    "A-5 . . . . . . . C-5 . . . . . . . | B-5 . . . . . . . D-5 . . . . . . . |\n"
    "G-5 . . . . . . . B-4 . . . E-5 . . . | A-5 . . . . . . . . . . . . . . . |\n"
    "A-5 . . . . . . . G-5 . . . F-5 . . . | G-5 . . . . . . . F-5 . . . D-5 . . . |\n"
    "E-5 . . . . . . . G-5 . . . B-5 . . . | A-5 . . . . . . . . . . . . . . . |\n";
constexpr std::string_view kDriftLead =
    "D-5 . . . F-5 . . . A-5 . . . . . . . | D-6 . . . . . . . C-6 . . . A-5 . . . |\n"
    "B-5 . . . . . . . . . . . . . . . | G#5 . . . . . . . . . . . ^^^ . . . |\n";

// The outro: the first phrase once more, over E back to A, and held while the chord fades.
constexpr std::string_view kOutroLead =
    "E-5 . . . . . D-5 . C-5 . . . B-4 . C-5 . | A-4 . . . . . G-4 . A-4 . . . C-5 . . . |\n"
    "E-5 . . . G-5 . . . . . E-5 . D-5 . . . | D-5 . . . . . . . B-4 . . . . . . . |\n"
    "B-4 . . . . . . . G#4 . . . B-4 . . . | A-4 . . . . . . . . . . . . . . . |\n"
    ". . . . . . . . . . . . . . . . |\n";

// The pads fade in at the very start.
constexpr std::string_view kPadFadeIn = "v14 D10 D10 D10 D10 . . . . . . . . . . .";

// ---- Rhythms, one bar each -------------------------------------------------------------

constexpr std::string_view kCrashHit = "x . . . . . . . . . . . . . . . ";
constexpr std::string_view kKickFour = "x . . . x . . . x . . . x . . . ";
constexpr std::string_view kKickPush = "x . . . x . . . x . . . x . x . ";
constexpr std::string_view kKickHalf = "x . . . . . . . x . . . . . . . ";
constexpr std::string_view kKickEights = "x . x . x . x . x . x . x . x . ";
constexpr std::string_view kSnareBack = ". . . . x . . . . . . . x . . . ";
constexpr std::string_view kSnareGhost = ". . . . x . . o . o . . x . . o ";
constexpr std::string_view kSnareFill = ". . . . x . . . . . . . x o x x ";
constexpr std::string_view kHatOff = ". . x . . . x . . . x . . . x . ";
constexpr std::string_view kHatEights = "o . x . o . x . o . x . o . x . ";
constexpr std::string_view kHatSixteens = "o o x o o o x o o o x o o o x o ";

constexpr std::string_view kBassWhole = "R . . . . . . . . . . . . . . . ";
constexpr std::string_view kBassHalves = "R . . . . . . . R . . . . . . . ";
constexpr std::string_view kBassLong = "R . . . . . . . . . . . . . O . ";
constexpr std::string_view kBassBeats = "R . . . R . . . R . . . R . O . ";
constexpr std::string_view kBassBounce = "R . O . R . O . R . O . 5 . O . ";
constexpr std::string_view kBassDrive = "R . . R . . R . O . . R . . 5 . ";
constexpr std::string_view kBassPulse = "R . r . R . r . R . r . R . r . ";

constexpr std::string_view kArpEights = "0 . 1 . 2 . 3 . 2 . 1 . 2 . 3 .";
constexpr std::string_view kArpRise = "0 1 2 3 0 1 2 3 0 1 2 3 0 1 2 3";
constexpr std::string_view kArpFall = "3 2 1 0 2 1 0 1 3 2 1 0 2 1 0 1";
constexpr std::string_view kArpWide = "0 1 2 3 4 5 4 3 0 1 2 3 4 5 4 3";

// Four bars: three of `common`, then `fourth`.
std::string FourBars(std::string_view common, std::string_view fourth) {
  std::string s;
  for (int i = 0; i < 3; ++i) s += common;
  s += fourth;
  return s;
}

// A snare roll of one hit every `step` rows, its volume rising from `from` to `to`.
void SnareRoll(Score& s, int bar, int bars, int step, int from, int to) {
  const int first = bar * score::kBarRows, count = bars * score::kBarRows;
  for (int i = 0; i < count; i += step) {
    s3m::Cell& cell = s.At(first + i, kSnare);
    cell.note = s3m::Note(4, 0);
    cell.instrument = iSnare;
    cell.volume = static_cast<std::uint8_t>(from + (to - from) * i / (count - step));
  }
}

void Lead(Score& s, int bar, int bars, int volume, std::string_view melody) {
  score::Put(s, kLead, bar, iLead, volume, melody);
  score::DelayedVibrato(s, kLead, bar, bars, 6, 0x52);
  score::Echo(s, kLead, kEcho, bar, bars, 3, 40);
}

void Intro(Score& s) {
  score::SetChords(s, kIntro, "Am F C G Am F C G Dm F E");
  score::PadChords(s, kPad, kIntro, 11, iPad, 32);
  for (int k = 0; k < 3; ++k) score::Put(s, kPad + k, kIntro, iPad, s3m::kNoVolume, kPadFadeIn);
  score::Arpeggio(s, kArp, kIntro + 3, 8, iPluck, 24, kArpEights);
  score::Put(s, kBell, kIntro + 4, iBell, 28, kThemeAQuestion);
  score::Put(s, kBell, kIntro + 8, iBell, 30, kIntroBell);
  score::BassLine(s, kBass, kIntro + 8, 3, iBass, 40, kBassLong);
  score::Hits(s, kHat, kIntro + 8, 3, iHat, 30, kHatOff);
  score::Hits(s, kKick, kIntro + 10, 1, iKick, 44, kKickHalf);
  SnareRoll(s, kIntro + 10, 1, 1, 16, 52);
}

void Build(Score& s) {
  score::SetChords(s, kBuild, "Am F G");
  score::PadChords(s, kPad, kBuild, 3, iPad, 30);
  score::Arpeggio(s, kArp, kBuild, 3, iPluck, 22, kArpRise);
  score::BassLine(s, kBass, kBuild, 3, iBass, 44, kBassBounce);
  score::Hits(s, kHat, kBuild, 3, iHat, 36, kHatSixteens);
  score::Hits(s, kKick, kBuild, 3, iKick, 56, kKickFour);
  score::Hits(s, kSnare, kBuild, 2, iSnare, 40, kSnareBack);
  score::Hits(s, kSnare, kBuild + 2, 1, iSnare, 44, kSnareFill);
  score::Hits(s, kCrash, kBuild, 1, iCrash, 40, kCrashHit);
}

void ThemeA(Score& s) {
  score::SetChords(s, kThemeA, "Am F C G Am F C G E");
  score::PadChords(s, kPad, kThemeA, 9, iPad, 26);
  score::Arpeggio(s, kArp, kThemeA, 9, iPluck, 22, kArpRise);
  score::BassLine(s, kBass, kThemeA, 8, iBass, 46, kBassBounce);
  score::BassLine(s, kBass, kThemeA + 8, 1, iBass, 46, kBassDrive);
  score::Hits(s, kKick, kThemeA, 8, iKick, 58, FourBars(kKickFour, kKickPush));
  score::Hits(s, kKick, kThemeA + 8, 1, iKick, 58, kKickEights);
  score::Hits(s, kSnare, kThemeA, 8, iSnare, 46, FourBars(kSnareBack, kSnareGhost));
  score::Hits(s, kSnare, kThemeA + 8, 1, iSnare, 48, kSnareFill);
  score::Hits(s, kHat, kThemeA, 9, iHat, 40, kHatEights);
  score::Hits(s, kCrash, kThemeA, 1, iCrash, 44, kCrashHit);
  score::Hits(s, kCrash, kThemeA + 4, 1, iCrash, 36, kCrashHit);
  Lead(s, kThemeA, 4, 44, kThemeAQuestion);
  Lead(s, kThemeA + 4, 4, 44, kThemeAAnswer);
  Lead(s, kThemeA + 8, 1, 44, kThemeATurn);
}

void ThemeB(Score& s) {
  score::SetChords(s, kThemeB, "Dm Am F E Dm Am F E F G Em Am F G E E");
  score::PadChords(s, kPad, kThemeB, 16, iPad, 26);
  score::Arpeggio(s, kArp, kThemeB, 16, iPluck, 22, kArpFall);
  score::BassLine(s, kBass, kThemeB, 16, iBass, 46, kBassDrive);
  score::Hits(s, kKick, kThemeB, 16, iKick, 58, FourBars(kKickFour, kKickPush));
  score::Hits(s, kSnare, kThemeB, 16, iSnare, 46, FourBars(kSnareBack, kSnareFill));
  score::Hits(s, kHat, kThemeB, 16, iHat, 36, kHatSixteens);
  score::Hits(s, kCrash, kThemeB, 1, iCrash, 44, kCrashHit);
  score::Hits(s, kCrash, kThemeB + 8, 1, iCrash, 40, kCrashHit);
  Lead(s, kThemeB, 8, 44, kThemeBFirst);
  Lead(s, kThemeB + 8, 8, 44, kThemeBSecond);
  score::HarmonyBelow(s, kLead, kBell, kThemeB + 8, 8, iBell, 24);
}

// The longest section: it starts bare, on bell and pads, and builds its beat back up bar by
// bar, through the main theme's climb, to the roll that meets the climax.
void Drift(Score& s) {
  score::SetChords(s, kDrift, "F G Em Am F G Em Am Am F C G Am F C G Dm Dm E E Dm Dm E E");
  score::PadChords(s, kPad, kDrift, 24, iPad, 34);
  score::Arpeggio(s, kArp, kDrift, 8, iPluck, 24, kArpEights);
  score::Arpeggio(s, kArp, kDrift + 8, 8, iPluck, 22, kArpRise);
  score::Arpeggio(s, kArp, kDrift + 16, 8, iPluck, 22, kArpWide);
  score::BassLine(s, kBass, kDrift, 8, iBass, 40, kBassWhole);
  score::BassLine(s, kBass, kDrift + 8, 8, iBass, 42, kBassBeats);
  score::BassLine(s, kBass, kDrift + 16, 4, iBass, 44, kBassHalves);
  score::BassLine(s, kBass, kDrift + 20, 4, iBass, 46, kBassPulse);
  score::Hits(s, kCrash, kDrift, 1, iCrash, 36, kCrashHit);
  score::Hits(s, kHat, kDrift + 4, 4, iHat, 24, kHatOff);
  score::Hits(s, kHat, kDrift + 8, 8, iHat, 32, kHatEights);
  score::Hits(s, kHat, kDrift + 16, 8, iHat, 36, kHatSixteens);
  score::Hits(s, kKick, kDrift + 8, 8, iKick, 48, kKickHalf);
  score::Hits(s, kKick, kDrift + 16, 6, iKick, 54, kKickFour);
  score::Hits(s, kKick, kDrift + 22, 2, iKick, 56, kKickEights);
  score::Hits(s, kSnare, kDrift + 12, 4, iSnare, 36, kSnareBack);
  score::Hits(s, kSnare, kDrift + 16, 6, iSnare, 42, FourBars(kSnareBack, kSnareFill));
  score::Hits(s, kCrash, kDrift + 8, 1, iCrash, 32, kCrashHit);
  score::Hits(s, kCrash, kDrift + 16, 1, iCrash, 40, kCrashHit);
  SnareRoll(s, kDrift + 22, 1, 2, 20, 36);
  SnareRoll(s, kDrift + 23, 1, 1, 38, 60);
  score::Put(s, kBell, kDrift, iBell, 32, kDriftBell);
  Lead(s, kDrift + 8, 8, 40, kThemeAClimb);
  Lead(s, kDrift + 16, 4, 40, kDriftLead);
  Lead(s, kDrift + 20, 4, 44, kDriftLead);
  score::HarmonyBelow(s, kLead, kBell, kDrift + 20, 4, iBell, 24);
}

void Climax(Score& s) {
  score::SetChords(s, kClimax, "Am F C G E");
  score::PadChords(s, kPad, kClimax, 5, iPad, 28);
  score::Arpeggio(s, kArp, kClimax, 5, iPluck, 24, kArpWide);
  score::BassLine(s, kBass, kClimax, 4, iBass, 50, kBassBounce);
  score::BassLine(s, kBass, kClimax + 4, 1, iBass, 50, kBassDrive);
  score::Hits(s, kKick, kClimax, 5, iKick, 60, FourBars(kKickFour, kKickPush));
  score::Hits(s, kSnare, kClimax, 4, iSnare, 50, kSnareGhost);
  score::Hits(s, kSnare, kClimax + 4, 1, iSnare, 52, kSnareFill);
  score::Hits(s, kHat, kClimax, 5, iHat, 44, kHatSixteens);
  score::Hits(s, kCrash, kClimax, 1, iCrash, 48, kCrashHit);
  score::Hits(s, kCrash, kClimax + 2, 1, iCrash, 40, kCrashHit);
  Lead(s, kClimax, 4, 48, kThemeAQuestion);
  Lead(s, kClimax + 4, 1, 48, kClimaxTurn);
  score::HarmonyBelow(s, kLead, kBell, kClimax, 5, iBell, 26);
}

// The beat thins out under the opening phrase; E turns it home, and the last chord, struck
// with everything, fades to nothing by the end of the last bar.
void Outro(Score& s) {
  score::SetChords(s, kOutro, "Am F C G E Am Am");
  score::PadChords(s, kPad, kOutro, 6, iPad, 32);
  score::Arpeggio(s, kArp, kOutro, 4, iPluck, 22, kArpRise);
  score::Arpeggio(s, kArp, kOutro + 4, 1, iPluck, 20, kArpEights);
  score::BassLine(s, kBass, kOutro, 4, iBass, 40, kBassHalves);
  score::BassLine(s, kBass, kOutro + 4, 2, iBass, 36, kBassWhole);
  score::Hits(s, kKick, kOutro, 4, iKick, 44, kKickFour);
  score::Hits(s, kKick, kOutro + 4, 2, iKick, 44, std::string(kKickHalf) + std::string(kCrashHit));
  score::Hits(s, kSnare, kOutro, 3, iSnare, 34, kSnareBack);
  score::Hits(s, kSnare, kOutro + 3, 2, iSnare, 36,
              std::string(kSnareBack) + std::string(kSnareFill));
  score::Hits(s, kHat, kOutro, 4, iHat, 30, kHatEights);
  score::Hits(s, kHat, kOutro + 4, 1, iHat, 22, kHatOff);
  score::Hits(s, kCrash, kOutro, 1, iCrash, 44, kCrashHit);
  score::Hits(s, kCrash, kOutro + 5, 1, iCrash, 48, kCrashHit);
  Lead(s, kOutro, 7, 40, kOutroLead);
  score::Put(s, kBell, kOutro + 5, iBell, 30, "A-5 . . . . . . . . . . . . . . . |");
  score::GlobalFade(s, kCrash, (kOutro + 5) * score::kBarRows + 6, 26);
}

s3m::Module Compose() {
  Score s(kChannels, kBars);
  for (const SectionStart& section : kSections) score::StartSection(s, section.bar, section.tempo);
  Intro(s);
  Build(s);
  ThemeA(s);
  ThemeB(s);
  Drift(s);
  Climax(s);
  Outro(s);
  // The speed in the first row, so that it holds from the start.
  score::Effect(s, kKick, 0, 'A', 6);

  s3m::Module m;
  m.title = "lumen drift";
  // The mixing level that brings the whole run to about -14 LUFS, peaks a little under -1 dB.
  m.masterVolume = 63;
  m.initialSpeed = 6;
  m.initialTempo = static_cast<std::uint8_t>(kSections[0].tempo);
  // Drums, bass and lead near the middle, the pad voices spread wide, the arpeggio to the
  // right and the echo and bell to the left of it.
  m.pans = {7, 8, 10, 5, 8, 2, 7, 13, 11, 8, 4, 5};
  m.samples = {instruments::Kick(),  instruments::Snare(), instruments::HiHat(),
               instruments::Crash(), instruments::Bass(),  instruments::Pad(),
               instruments::Lead(),  instruments::Pluck(), instruments::Bell()};
  m.patterns = score::Patterns(s);
  for (std::size_t i = 0; i < m.patterns.size(); ++i) {
    m.orders.push_back(static_cast<std::uint8_t>(i));
  }
  return m;
}

void WriteMusic(const DataSet& set) { set.Write("zelk2.S3M", s3m::Write(Compose())); }

static RegisterData reg("music", WriteMusic);

}  // namespace
