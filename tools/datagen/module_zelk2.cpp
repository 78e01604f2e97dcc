// The demo's music, "zelk2.S3M": a piece in A minor at 120 beats a minute, 88 bars of 4/4
// (2:56) in seven sections that follow the seven scenes, and loops from the last bar back
// into the first without a seam.
//
//   bars  0-7   intro      Am F C G        pads fade in, arpeggio, the theme's opening on bell
//   bars  8-19  build      Am F C G        bass, hi-hats, then the kick; a snare roll
//   bars 20-35  theme A    Am F C G        full beat, the lead's main theme with its echo
//   bars 36-51  theme B    Dm Am F E ...   a second theme, harmonised on the bell
//   bars 52-63  breakdown  F G Em Am ...   drums out, bell melody, the lead rises over E
//   bars 64-79  climax     Am F C G ...    both themes at full strength, crashes, harmony
//   bars 80-87  outro      Am F C G        the beat thins out, the opening phrase once more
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

// Where each section starts, in bars.
constexpr int kIntro = 0, kBuild = 8, kThemeA = 20, kThemeB = 36, kBreak = 52, kClimax = 64,
              kOutro = 80, kBars = 88;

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

// The breakdown's bell melody over F G Em Am twice, and the lead's climb over Dm Dm E E.
constexpr std::string_view kBreakBell =
    "A-5 . . . . . . . C-5 . . . . . . . | B-5 . . . . . . . D-5 . . . . . . . |\n"
    "G-5 . . . . . . . B-4 . . . E-5 . . . | A-5 . . . . . . . . . . . . . . . |\n"
    "A-5 . . . . . . . G-5 . . . F-5 . . . | G-5 . . . . . . . F-5 . . . D-5 . . . |\n"
    "E-5 . . . . . . . G-5 . . . B-5 . . . | A-5 . . . . . . . . . . . . . . . |\n";
constexpr std::string_view kBreakLead =
    "D-5 . . . F-5 . . . A-5 . . . . . . . | D-6 . . . . . . . C-6 . . . A-5 . . . |\n"
    "B-5 . . . . . . . . . . . . . . . | G#5 . . . . . . . . . . . ^^^ . . . |\n";

// The outro: the first phrase once more, resolved onto A and faded out.
constexpr std::string_view kOutroLead =
    "E-5 . . . . . D-5 . C-5 . . . B-4 . C-5 . | A-4 . . . . . G-4 . A-4 . . . C-5 . . . |\n"
    "E-5 . . . G-5 . . . . . E-5 . D-5 . . . | D-5 . . . . . . . B-4 . . . . . . . |\n"
    "A-4 . . . . . . . D01 D01 D01 D01 D01 D01 D01 ^^^ |\n";

// The pads fade in at the very start, where the loop comes back too, and the last bar fades
// them down to meet that quiet start.
constexpr std::string_view kPadFadeIn = "v14 D10 D10 D10 D10 . . . . . . . . . . .";
constexpr std::string_view kPadFadeOut = ". . . . . . . . . . . . D01 D01 D01 D01";

// ---- Rhythms, one bar each -------------------------------------------------------------

constexpr std::string_view kRest = ". . . . . . . . . . . . . . . . ";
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
constexpr std::string_view kBassLast = "R . . . . . . . . . . . . . . ^ ";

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
  score::SetChords(s, kIntro, "Am F C G Am F C G");
  score::PadChords(s, kPad, kIntro, 8, iPad, 32);
  for (int k = 0; k < 3; ++k) score::Put(s, kPad + k, kIntro, iPad, s3m::kNoVolume, kPadFadeIn);
  score::Arpeggio(s, kArp, kIntro + 4, 4, iPluck, 24, kArpEights);
  score::Put(s, kBell, kIntro + 4, iBell, 28, kThemeAQuestion);
}

void Build(Score& s) {
  score::SetChords(s, kBuild, "Am F C G Am F C G Am F C G");
  score::PadChords(s, kPad, kBuild, 12, iPad, 30);
  score::Arpeggio(s, kArp, kBuild, 4, iPluck, 24, kArpEights);
  score::Arpeggio(s, kArp, kBuild + 4, 8, iPluck, 22, kArpRise);
  score::BassLine(s, kBass, kBuild, 4, iBass, 40, kBassLong);
  score::BassLine(s, kBass, kBuild + 4, 4, iBass, 42, kBassBeats);
  score::BassLine(s, kBass, kBuild + 8, 4, iBass, 44, kBassBounce);
  score::Hits(s, kHat, kBuild, 4, iHat, 34, kHatOff);
  score::Hits(s, kHat, kBuild + 4, 4, iHat, 36, kHatEights);
  score::Hits(s, kHat, kBuild + 8, 4, iHat, 36, kHatSixteens);
  score::Hits(s, kKick, kBuild + 4, 4, iKick, 48, kKickHalf);
  score::Hits(s, kKick, kBuild + 8, 4, iKick, 56, kKickFour);
  score::Hits(s, kSnare, kBuild + 8, 3, iSnare, 36, kSnareBack);
  SnareRoll(s, kBuild + 11, 1, 1, 16, 52);
  score::Hits(s, kCrash, kBuild + 8, 1, iCrash, 32, kCrashHit);
}

void ThemeA(Score& s) {
  score::SetChords(s, kThemeA, "Am F C G Am F C G Am F C G Am F C G");
  score::PadChords(s, kPad, kThemeA, 16, iPad, 26);
  score::Arpeggio(s, kArp, kThemeA, 16, iPluck, 22, kArpRise);
  score::BassLine(s, kBass, kThemeA, 16, iBass, 46, kBassBounce);
  score::Hits(s, kKick, kThemeA, 16, iKick, 58, FourBars(kKickFour, kKickPush));
  score::Hits(s, kSnare, kThemeA, 16, iSnare, 46, FourBars(kSnareBack, kSnareGhost));
  score::Hits(s, kHat, kThemeA, 16, iHat, 40, kHatEights);
  score::Hits(s, kCrash, kThemeA, 1, iCrash, 44, kCrashHit);
  score::Hits(s, kCrash, kThemeA + 8, 1, iCrash, 36, kCrashHit);
  Lead(s, kThemeA, 4, 44, kThemeAQuestion);
  Lead(s, kThemeA + 4, 4, 44, kThemeAAnswer);
  Lead(s, kThemeA + 8, 8, 44, kThemeAClimb);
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

void Breakdown(Score& s) {
  score::SetChords(s, kBreak, "F G Em Am F G Em Am Dm Dm E E");
  score::PadChords(s, kPad, kBreak, 12, iPad, 36);
  score::Arpeggio(s, kArp, kBreak, 8, iPluck, 24, kArpEights);
  score::Arpeggio(s, kArp, kBreak + 8, 4, iPluck, 24, kArpRise);
  score::BassLine(s, kBass, kBreak, 8, iBass, 40, kBassWhole);
  score::BassLine(s, kBass, kBreak + 8, 2, iBass, 42, kBassHalves);
  score::BassLine(s, kBass, kBreak + 10, 2, iBass, 44, kBassPulse);
  score::Hits(s, kCrash, kBreak, 1, iCrash, 36, kCrashHit);
  score::Hits(s, kHat, kBreak + 4, 4, iHat, 24, kHatOff);
  score::Hits(s, kHat, kBreak + 8, 4, iHat, 34, kHatEights);
  score::Hits(s, kKick, kBreak + 8, 2, iKick, 44, kKickFour);
  score::Hits(s, kKick, kBreak + 10, 2, iKick, 50, kKickEights);
  SnareRoll(s, kBreak + 10, 1, 2, 18, 34);
  SnareRoll(s, kBreak + 11, 1, 1, 36, 60);
  score::Put(s, kBell, kBreak, iBell, 32, kBreakBell);
  Lead(s, kBreak + 8, 4, 40, kBreakLead);
}

void Climax(Score& s) {
  score::SetChords(s, kClimax, "Am F C G Am F C G F G Em Am F G E E");
  score::PadChords(s, kPad, kClimax, 16, iPad, 28);
  score::Arpeggio(s, kArp, kClimax, 16, iPluck, 24, kArpWide);
  score::BassLine(s, kBass, kClimax, 16, iBass, 50, kBassBounce);
  score::Hits(s, kKick, kClimax, 16, iKick, 60, FourBars(kKickFour, kKickPush));
  score::Hits(s, kSnare, kClimax, 16, iSnare, 50, FourBars(kSnareGhost, kSnareFill));
  score::Hits(s, kHat, kClimax, 16, iHat, 44, kHatSixteens);
  score::Hits(s, kCrash, kClimax, 16, iCrash, 46, std::string(kCrashHit) + FourBars(kRest, ""));
  Lead(s, kClimax, 4, 48, kThemeAQuestion);
  Lead(s, kClimax + 4, 4, 48, kThemeAAnswer);
  Lead(s, kClimax + 8, 8, 48, kThemeBSecond);
  score::HarmonyBelow(s, kLead, kBell, kClimax, 16, iBell, 26);
}

void Outro(Score& s) {
  score::SetChords(s, kOutro, "Am F C G Am F C G");
  score::PadChords(s, kPad, kOutro, 8, iPad, 32);
  for (int k = 0; k < 3; ++k) {
    score::Put(s, kPad + k, kOutro + 7, iPad, s3m::kNoVolume, kPadFadeOut);
  }
  score::Arpeggio(s, kArp, kOutro, 4, iPluck, 22, kArpRise);
  score::Arpeggio(s, kArp, kOutro + 4, 2, iPluck, 20, kArpEights);
  score::BassLine(s, kBass, kOutro, 4, iBass, 40, kBassHalves);
  score::BassLine(s, kBass, kOutro + 4, 3, iBass, 30, kBassWhole);
  score::BassLine(s, kBass, kOutro + 7, 1, iBass, 26, kBassLast);
  score::Hits(s, kKick, kOutro, 4, iKick, 40, kKickFour);
  score::Hits(s, kSnare, kOutro, 2, iSnare, 32, kSnareBack);
  score::Hits(s, kHat, kOutro, 4, iHat, 30, kHatEights);
  score::Hits(s, kHat, kOutro + 4, 2, iHat, 20, kHatOff);
  score::Hits(s, kCrash, kOutro, 1, iCrash, 44, kCrashHit);
  Lead(s, kOutro, 5, 36, kOutroLead);
  score::Put(s, kBell, kOutro + 4, iBell, 24, kThemeAQuestion);
}

s3m::Module Compose() {
  Score s(kChannels, kBars);
  Intro(s);
  Build(s);
  ThemeA(s);
  ThemeB(s);
  Breakdown(s);
  Climax(s);
  Outro(s);
  // Speed and tempo in the first row, so that they hold from the start and again after the
  // loop.
  score::Effect(s, kKick, 0, 'A', 6);
  score::Effect(s, kSnare, 0, 'T', 120);

  s3m::Module m;
  m.title = "lumen drift";
  m.initialSpeed = 6;
  m.initialTempo = 120;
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
