// SPDX-License-Identifier: MIT
// The demo's music, "zelk2.S3M": a piece in A minor near 126 beats a minute, 75 bars of 4/4
// in seven sections, each starting as its scene does (the scenes' first display events at
// 70 a second: 0, 1468, 1869, 3076, 5219, 8402 and 9066, the end after 10026), with a closing
// chord that fades out just before the last frame (2:23). Every section has its own lead and
// its own beat, and neighbouring sections never share either; two themes (A, a question and
// its answer that later climbs; B, in longer notes) carry the melody, and three builds, a
// riser under a snare roll and a tom fill, lead into the scenes that burst in: the two lights,
// the morph, and the warp out of the white flash.
//
//   bars  0-10  intro    bell        no beat; pads swell, a harp arpeggio, theme A's opening;
//                                    the build into the next scene
//   bars 11-13  lights   chip        four to the floor, claps, sixteenth hats: a new riff
//   bars 14-22  glass    saw lead    a broken beat; theme A, question and answer, with echo
//   bars 23-38  tunnel   flute       four to the floor, open hats, a pulsing square bass and
//                                    the chip's sixteenths; theme B; the beat falls away
//                                    under the closing caption, the build
//   bars 39-62  morph    bell        no beat, then half time; a bell melody, theme A's climb,
//                                    and the build into the white flash
//   bars 63-67  warp     saw lead    four to the floor, claps; theme A at full strength,
//                                    harmonised
//   bars 68-74  end      flute       a kick on the bar and soft hats; theme A's opening once
//                                    more, a last chord fades away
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
  kSnare,  // the snare, or the claps
  kHat,    // closed and open hats, and the builds' tom fills
  kCrash,  // crashes and risers
  kBass,
  kPad,  // three channels: kPad, kPad + 1, kPad + 2
  kArp = kPad + 3,
  kLead,  // the section's lead
  kEcho,
  kBell,  // the second voice: a harmony, a counter-melody
  kChannels
};

// Instrument numbers, in the order of the sample list below.
enum Instrument {
  iKick = 1,
  iSnare,
  iHat,
  iCrash,
  iBass,
  iPad,
  iLead,
  iPluck,
  iBell,
  iFlute,
  iChip,
  iClap,
  iOpenHat,
  iTom,
  iRiser
};

// Where each section starts, in bars, and its tempo. A bar of 16 rows at six ticks a row
// lasts 240 / tempo seconds; these tempos put every section start within about a tenth of a second
// of its scene's.
constexpr int kIntro = 0, kLights = 11, kGlass = 14, kTunnel = 23, kMorph = 39, kWarp = 63,
              kEnd = 68, kBars = 75;
struct SectionStart {
  int bar, tempo;
};
constexpr SectionStart kSections[] = {{kIntro, 126}, {kLights, 125}, {kGlass, 125}, {kTunnel, 125},
                                      {kMorph, 127}, {kWarp, 125},   {kEnd, 126}};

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
// a high E cut short where the build takes over.
constexpr std::string_view kThemeBFirst =
    "F-5 . . . . . . . E-5 . . . D-5 . . . | E-5 . . . . . . . . . . . C-5 . . . |\n"
    "A-4 . . . C-5 . . . F-5 . . . E-5 . . . | E-5 . . . . . . . D-5 . C-5 . B-4 . . . |\n"
    "F-5 . . . . . . . G-5 . . . A-5 . . . | E-5 . . . . . . . . . . . A-5 . G-5 . |\n"
    "F-5 . . . E-5 . . . D-5 . . . C-5 . . . | B-4 . . . . . . . . . . . G#4 . . . |\n";
constexpr std::string_view kThemeBSecond =
    "A-4 . . . C-5 . . . F-5 . . . . . E-5 . | D-5 . . . G-5 . . . B-5 . . . . . A-5 . |\n"
    "G-5 . . . . . . . E-5 . . . B-4 . . . | C-5 . . . . . . . . . . . E-5 . . . |\n"
    "F-5 . . . . . E-5 . F-5 . . . A-5 . . . | G-5 . . . . . F-5 . G-5 . . . B-5 . . . |\n"
    "G#5 . . . . . . . B-5 . . . . . . . | E-6 . . . . . . . ^^^ . . . . . . . |\n";

// The opening's last phrase on the bell, over Dm F E, asking for the beat.
constexpr std::string_view kIntroBell =
    "D-5 . . . F-5 . . . A-5 . . . . . . . | C-6 . . . . . . . A-5 . . . F-5 . . . |\n"
    "G#5 . . . . . . . B-5 . . . . . . . |\n";

// One bar over E that turns the theme back to its start.
constexpr std::string_view kThemeATurn = "G#4 . . . B-4 . . . D-5 . . . E-5 . . . |\n";
constexpr std::string_view kClimaxTurn = "E-5 . . . . . . . G#5 . . . B-5 . . . |\n";

// The two lights' riff on the chip, over Am F G: the chord run up and down in eighths, each
// bar turning on its last beat toward the next.
constexpr std::string_view kLightsRiff =
    "A-5 . C-6 . E-6 . C-6 . A-5 . E-5 . G-5 . A-5 . |\n"
    "A-5 . C-6 . F-6 . C-6 . A-5 . F-5 . E-5 . F-5 . |\n"
    "G-5 . B-5 . D-6 . B-5 . G-5 . D-6 . E-6 . F-6 . |\n";

// The morph's bell melody over F G Em Am twice, and its climb over Dm Dm E E.
constexpr std::string_view kDriftBell =
    "A-5 . . . . . . . C-5 . . . . . . . | B-5 . . . . . . . D-5 . . . . . . . |\n"
    "G-5 . . . . . . . B-4 . . . E-5 . . . | A-5 . . . . . . . . . . . . . . . |\n"
    "A-5 . . . . . . . G-5 . . . F-5 . . . | G-5 . . . . . . . F-5 . . . D-5 . . . |\n"
    "E-5 . . . . . . . G-5 . . . B-5 . . . | A-5 . . . . . . . . . . . . . . . |\n";
constexpr std::string_view kDriftLead =
    "D-5 . . . F-5 . . . A-5 . . . . . . . | D-6 . . . . . . . C-6 . . . A-5 . . . |\n"
    "B-5 . . . . . . . . . . . . . . . | G#5 . . . . . . . . . . . ^^^ . . . |\n";
// The same climb the second time, answered higher, into the white flash.
constexpr std::string_view kDriftLeadHigher =
    "D-5 . . . F-5 . . . A-5 . . . D-6 . . . | F-6 . . . . . . . E-6 . . . D-6 . . . |\n"
    "E-6 . . . . . . . B-5 . . . . . . . | G#5 . . . B-5 . . . D-6 . . . E-6 . . . |\n";

// The end: the first phrase once more, over E back to A, and held while the chord fades.
constexpr std::string_view kOutroLead =
    "E-5 . . . . . D-5 . C-5 . . . B-4 . C-5 . | A-4 . . . . . G-4 . A-4 . . . C-5 . . . |\n"
    "E-5 . . . G-5 . . . . . E-5 . D-5 . . . | D-5 . . . . . . . B-4 . . . . . . . |\n"
    "B-4 . . . . . . . G#4 . . . B-4 . . . | A-4 . . . . . . . . . . . . . . . |\n"
    ". . . . . . . . . . . . . . . . |\n";

// A bar that stops what a channel holds.
constexpr std::string_view kCut = "^^^ . . . . . . . . . . . . . . . |";

// The pads fade in at the very start.
constexpr std::string_view kPadFadeIn = "v14 D10 D10 D10 D10 . . . . . . . . . . .";

// A build's last half bar: the toms falling from high to low.
constexpr std::string_view kTomFill = ". . . . . . . . C-5 C-5 A-4 A-4 F-4 F-4 D-4 D-4 |";

// ---- Rhythms, one bar each -------------------------------------------------------------

constexpr std::string_view kCrashHit = "x . . . . . . . . . . . . . . . ";
constexpr std::string_view kKickFour = "x . . . x . . . x . . . x . . . ";
constexpr std::string_view kKickPush = "x . . . x . . . x . . . x . x . ";
constexpr std::string_view kKickBar = "x . . . . . . . . . . . . . . . ";
constexpr std::string_view kKickEights = "x . x . x . x . x . x . x . x . ";
constexpr std::string_view kKickBroken = "x . . . . . x . . . x . . . . . ";
constexpr std::string_view kKickBrokenTurn = "x . . . . . x . . . x . . x . . ";
constexpr std::string_view kKickHalfTime = "x . . . . . . . . . x . . . . . ";
constexpr std::string_view kSnareBack = ". . . . x . . . . . . . x . . . ";
constexpr std::string_view kSnareBroken = ". . . . x . . o . o . . x . . o ";
constexpr std::string_view kSnareBrokenFill = ". . . . x . . o . . . . x o x x ";
constexpr std::string_view kSnareHalfTime = ". . . . . . . . x . . . . . . . ";
constexpr std::string_view kSnareHalfTimeFill = ". . . . . . . . x . . . . . x o ";
constexpr std::string_view kHatOff = ". . x . . . x . . . x . . . x . ";
constexpr std::string_view kHatEights = "o . x . o . x . o . x . o . x . ";
constexpr std::string_view kHatSixteens = "o o x o o o x o o o x o o o x o ";
constexpr std::string_view kHatShuffle = "x . . o x . . o x . . o x . . o ";
constexpr std::string_view kHatSoft = "o . . . o . . . o . . . o . . . ";

constexpr std::string_view kBassWhole = "R . . . . . . . . . . . . . . . ";
constexpr std::string_view kBassHalves = "R . . . . . . . R . . . . . . . ";
constexpr std::string_view kBassLong = "R . . . . . . . . . . . . . O . ";
constexpr std::string_view kBassBounce = "R . O . R . O . R . O . 5 . O . ";
constexpr std::string_view kBassDrive = "R . . R . . R . O . . R . . 5 . ";
constexpr std::string_view kBassPulse = "R . r . R . r . R . r . R . r . ";
constexpr std::string_view kBassHalfTime = "R . . . . . . . . . R . 5 . . . ";

constexpr std::string_view kArpEights = "0 . 1 . 2 . 3 . 2 . 1 . 2 . 3 .";
constexpr std::string_view kArpRise = "0 1 2 3 0 1 2 3 0 1 2 3 0 1 2 3";
constexpr std::string_view kArpFall = "3 2 1 0 2 1 0 1 3 2 1 0 2 1 0 1";
constexpr std::string_view kArpWide = "0 1 2 3 4 5 4 3 0 1 2 3 4 5 4 3";
constexpr std::string_view kArpSlow = "0 . . . 2 . . . 4 . . . 2 . . .";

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

// The build into a scene that bursts in at `bar`: over the two bars before it, a riser swells
// while the snare rolls in eighths, then in sixteenths, the kick drives in quarters and then in
// eighths, and the toms fall over the last half bar; the crash of the scene's first beat cuts
// the riser.
void BuildInto(Score& s, int bar) {
  score::Hits(s, kCrash, bar - 2, 1, iRiser, 46, kCrashHit);
  SnareRoll(s, bar - 2, 1, 2, 18, 32);
  SnareRoll(s, bar - 1, 1, 1, 32, 44);
  score::Hits(s, kKick, bar - 2, 1, iKick, 48, kKickFour);
  score::Hits(s, kKick, bar - 1, 1, iKick, 46, kKickEights);
  score::Put(s, kHat, bar - 1, iTom, 34, kTomFill);
}

// A melody on the lead channel, with its echo three rows later and vibrato on its long notes.
void Lead(Score& s, int bar, int bars, int instrument, int volume, std::string_view melody) {
  score::Put(s, kLead, bar, instrument, volume, melody);
  score::DelayedVibrato(s, kLead, bar, bars, 6, 0x52);
  score::Echo(s, kLead, kEcho, bar, bars, 3, 40);
}

// Scene 1: no beat. The pads fade in, a harp arpeggio joins, the bell sings theme A's question
// as the title comes, then the phrase that asks for the beat; the build leads into the lights.
void Intro(Score& s) {
  score::SetChords(s, kIntro, "Am F C G Am F C G Dm F E");
  score::PadChords(s, kPad, kIntro, 11, iPad, 32);
  for (int k = 0; k < 3; ++k) score::Put(s, kPad + k, kIntro, iPad, s3m::kNoVolume, kPadFadeIn);
  score::Arpeggio(s, kArp, kIntro + 3, 8, iPluck, 24, kArpEights);
  Lead(s, kIntro + 4, 4, iBell, 38, kThemeAQuestion);
  Lead(s, kIntro + 8, 3, iBell, 40, kIntroBell);
  score::BassLine(s, kBass, kIntro + 8, 3, iBass, 40, kBassLong);
  score::Hits(s, kHat, kIntro + 9, 2, iHat, 30, kHatOff);
  BuildInto(s, kLights);
}

// Scene 2, the two lights: four to the floor with claps and sixteenth hats, a bouncing octave
// bass, and the chip's riff.
void Lights(Score& s) {
  score::SetChords(s, kLights, "Am F G");
  score::PadChords(s, kPad, kLights, 3, iPad, 28);
  score::BassLine(s, kBass, kLights, 3, iBass, 44, kBassBounce);
  score::Hits(s, kHat, kLights, 3, iHat, 36, kHatSixteens);
  score::Hits(s, kKick, kLights, 3, iKick, 58, kKickFour);
  score::Hits(s, kSnare, kLights, 3, iClap, 44, kSnareBack);
  score::Hits(s, kCrash, kLights, 1, iCrash, 46, kCrashHit);
  Lead(s, kLights, 3, iChip, 46, kLightsRiff);
}

// Scene 3, the rippled glass: a broken beat, the harp rising, and theme A on the saw lead.
void Glass(Score& s) {
  score::SetChords(s, kGlass, "Am F C G Am F C G E");
  score::PadChords(s, kPad, kGlass, 9, iPad, 26);
  score::Arpeggio(s, kArp, kGlass, 9, iPluck, 22, kArpRise);
  score::BassLine(s, kBass, kGlass, 8, iBass, 46, kBassDrive);
  score::BassLine(s, kBass, kGlass + 8, 1, iBass, 46, kBassBounce);
  score::Hits(s, kKick, kGlass, 8, iKick, 58, FourBars(kKickBroken, kKickBrokenTurn));
  score::Hits(s, kKick, kGlass + 8, 1, iKick, 58, kKickPush);
  score::Hits(s, kSnare, kGlass, 8, iSnare, 46, FourBars(kSnareBroken, kSnareBrokenFill));
  score::Hits(s, kSnare, kGlass + 8, 1, iSnare, 48, kSnareBrokenFill);
  score::Hits(s, kHat, kGlass, 9, iHat, 38, kHatEights);
  score::Hits(s, kCrash, kGlass, 1, iCrash, 44, kCrashHit);
  score::Hits(s, kCrash, kGlass + 4, 1, iCrash, 36, kCrashHit);
  Lead(s, kGlass, 4, iLead, 44, kThemeAQuestion);
  Lead(s, kGlass + 4, 4, iLead, 44, kThemeAAnswer);
  Lead(s, kGlass + 8, 1, iLead, 44, kThemeATurn);
}

// Scene 4, the tunnel: four to the floor with open hats on the off-beats, a pulsing bass and
// the chip running sixteenths through the chords like the tunnel's lamps, theme B on the flute;
// the beat falls away as the tunnel fades, the pads come in under the closing caption, and the
// build leads from it into the morph.
void Tunnel(Score& s) {
  score::SetChords(s, kTunnel, "Dm Am F E Dm Am F E F G Em Am F G E E");
  for (int k = 0; k < 3; ++k) score::Put(s, kPad + k, kTunnel, 0, s3m::kNoVolume, kCut);
  score::Arpeggio(s, kArp, kTunnel, 12, iChip, 16, kArpFall);
  score::Put(s, kArp, kTunnel + 12, 0, s3m::kNoVolume, kCut);
  score::PadChords(s, kPad, kTunnel + 12, 4, iPad, 30);
  score::BassLine(s, kBass, kTunnel, 12, iChip, 40, kBassPulse);
  score::BassLine(s, kBass, kTunnel + 12, 4, iBass, 40, kBassWhole);
  score::Hits(s, kKick, kTunnel, 12, iKick, 58, kKickFour);
  score::Hits(s, kSnare, kTunnel, 12, iSnare, 42, FourBars(kSnareBack, kSnareBack));
  score::Hits(s, kHat, kTunnel, 12, iOpenHat, 30, kHatOff);
  score::Hits(s, kHat, kTunnel + 12, 2, iHat, 24, kHatSoft);
  score::Hits(s, kCrash, kTunnel, 1, iCrash, 44, kCrashHit);
  score::Hits(s, kCrash, kTunnel + 8, 1, iCrash, 40, kCrashHit);
  Lead(s, kTunnel, 8, iFlute, 40, kThemeBFirst);
  Lead(s, kTunnel + 8, 8, iFlute, 40, kThemeBSecond);
  score::HarmonyBelow(s, kLead, kBell, kTunnel + 8, 6, iBell, 22);
  BuildInto(s, kMorph);
}

// Scene 5, the morph: the bell alone over the pads and the harp at first, then half time
// under theme A's climb, and the climb of its own, twice, the second time into the white flash.
void Morph(Score& s) {
  score::SetChords(s, kMorph, "F G Em Am F G Em Am Am F C G Am F C G Dm Dm E E Dm Dm E E");
  score::PadChords(s, kPad, kMorph, 24, iPad, 30);
  score::Arpeggio(s, kArp, kMorph, 8, iPluck, 24, kArpSlow);
  score::Arpeggio(s, kArp, kMorph + 8, 8, iPluck, 22, kArpEights);
  score::Arpeggio(s, kArp, kMorph + 16, 8, iPluck, 22, kArpWide);
  score::BassLine(s, kBass, kMorph, 8, iBass, 34, kBassWhole);
  score::BassLine(s, kBass, kMorph + 8, 14, iBass, 38, kBassHalfTime);
  score::BassLine(s, kBass, kMorph + 22, 2, iBass, 34, kBassHalves);
  score::Hits(s, kCrash, kMorph, 1, iCrash, 44, kCrashHit);
  score::Hits(s, kKick, kMorph, 1, iKick, 56, kCrashHit);  // where the build lands
  score::Hits(s, kHat, kMorph + 4, 4, iHat, 22, kHatSoft);
  score::Hits(s, kHat, kMorph + 8, 14, iHat, 32, kHatShuffle);
  score::Hits(s, kKick, kMorph + 8, 14, iKick, 54, kKickHalfTime);
  score::Hits(s, kSnare, kMorph + 8, 14, iSnare, 46, FourBars(kSnareHalfTime, kSnareHalfTimeFill));
  score::Hits(s, kCrash, kMorph + 8, 1, iCrash, 36, kCrashHit);
  score::Hits(s, kCrash, kMorph + 16, 1, iCrash, 40, kCrashHit);
  score::Put(s, kLead, kMorph, iBell, 44, kDriftBell);
  Lead(s, kMorph + 8, 8, iBell, 48, kThemeAClimb);
  Lead(s, kMorph + 16, 4, iBell, 50, kDriftLead);
  Lead(s, kMorph + 20, 4, iBell, 54, kDriftLeadHigher);
  score::HarmonyBelow(s, kLead, kBell, kMorph + 20, 4, iFlute, 26);
  BuildInto(s, kWarp);
}

// Scene 6, the warp out of the white: four to the floor with claps and sixteenth hats, theme
// A's question at full strength on the saw lead, harmonised on the bell.
void Warp(Score& s) {
  score::SetChords(s, kWarp, "Am F C G E");
  score::PadChords(s, kPad, kWarp, 5, iPad, 28);
  score::Arpeggio(s, kArp, kWarp, 5, iPluck, 24, kArpWide);
  score::BassLine(s, kBass, kWarp, 4, iBass, 50, kBassBounce);
  score::BassLine(s, kBass, kWarp + 4, 1, iBass, 50, kBassDrive);
  score::Hits(s, kKick, kWarp, 5, iKick, 56, FourBars(kKickFour, kKickPush));
  score::Hits(s, kSnare, kWarp, 5, iClap, 40, kSnareBack);
  score::Hits(s, kHat, kWarp, 5, iHat, 36, kHatSixteens);
  score::Hits(s, kCrash, kWarp, 1, iCrash, 50, kCrashHit);
  score::Hits(s, kCrash, kWarp + 2, 1, iCrash, 40, kCrashHit);
  Lead(s, kWarp, 4, iLead, 58, kThemeAQuestion);
  Lead(s, kWarp + 4, 1, iLead, 58, kClimaxTurn);
  score::HarmonyBelow(s, kLead, kBell, kWarp, 5, iBell, 24);
}

// Scene 7, the end: a kick on each bar and soft hats under theme A's opening on the flute; E
// turns it home, and the last chord, struck with everything, fades to nothing by the end of
// the last bar.
void End(Score& s) {
  score::SetChords(s, kEnd, "Am F C G E Am Am");
  score::PadChords(s, kPad, kEnd, 6, iPad, 32);
  score::Arpeggio(s, kArp, kEnd, 4, iPluck, 22, kArpRise);
  score::Arpeggio(s, kArp, kEnd + 4, 1, iPluck, 20, kArpEights);
  score::BassLine(s, kBass, kEnd, 4, iBass, 40, kBassHalves);
  score::BassLine(s, kBass, kEnd + 4, 2, iBass, 36, kBassWhole);
  score::Hits(s, kKick, kEnd, 5, iKick, 46, kKickBar);
  score::Hits(s, kKick, kEnd + 5, 1, iKick, 48, kCrashHit);
  score::Hits(s, kHat, kEnd, 5, iHat, 26, kHatSoft);
  score::Hits(s, kCrash, kEnd, 1, iCrash, 40, kCrashHit);
  score::Hits(s, kCrash, kEnd + 5, 1, iCrash, 48, kCrashHit);
  Lead(s, kEnd, 7, iFlute, 38, kOutroLead);
  score::Put(s, kBell, kEnd + 5, iBell, 30, "A-5 . . . . . . . . . . . . . . . |");
  score::GlobalFade(s, kCrash, (kEnd + 5) * score::kBarRows + 6, 26);
}

s3m::Module Compose() {
  Score s(kChannels, kBars);
  for (const SectionStart& section : kSections) score::StartSection(s, section.bar, section.tempo);
  Intro(s);
  Lights(s);
  Glass(s);
  Tunnel(s);
  Morph(s);
  Warp(s);
  End(s);
  // The speed in the first row, so that it holds from the start.
  score::Effect(s, kKick, 0, 'A', 6);

  s3m::Module m;
  m.title = "lumen drift";
  // The mixing level that brings the whole run to about -14.5 LUFS, its true peak to about
  // -1.4 dB.
  m.masterVolume = 62;
  m.initialSpeed = 6;
  m.initialTempo = static_cast<std::uint8_t>(kSections[0].tempo);
  // Drums, bass and lead near the middle, the pad voices spread wide, the arpeggio to the
  // right and the echo and bell to the left of it.
  m.pans = {7, 8, 10, 5, 8, 2, 7, 13, 11, 8, 4, 5};
  m.samples = {instruments::Kick(),    instruments::Snare(), instruments::HiHat(),
               instruments::Crash(),   instruments::Bass(),  instruments::Pad(),
               instruments::Lead(),    instruments::Pluck(), instruments::Bell(),
               instruments::Flute(),   instruments::Chip(),  instruments::Clap(),
               instruments::OpenHat(), instruments::Tom(),   instruments::Riser()};
  m.patterns = score::Patterns(s);
  for (std::size_t i = 0; i < m.patterns.size(); ++i) {
    m.orders.push_back(static_cast<std::uint8_t>(i));
  }
  return m;
}

void WriteMusic(const DataSet& set) { set.Write("zelk2.S3M", s3m::Write(Compose())); }

static RegisterData reg("music", WriteMusic);

}  // namespace
