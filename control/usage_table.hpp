// SPDX-License-Identifier: MIT
#pragma once
// The command line: one table of the options and one of the keys. The parser takes exactly the
// options of this table (an option's name is what its entry writes before the space, and it
// takes a value when the entry writes one: "--data DIR"; a value in brackets may be left out,
// "--check-data [DIR]", and is then the next word only when that does not begin with "-"), and
// both `--help` and the installed manual page are made from it (the page by
// tools/make_manual.cpp at build time), so none of the three can tell a different story. Plain
// data. The keys are the player's table (player/key_table.hpp).
#include "player/key_table.hpp"

// What each option does, for the parser; every one has its entry below (a test holds it).
enum class OptionId {
  kData,
  kHeadless,
  kTrace,
  kInput,
  kDumpFrames,
  kDumpEvents,
  kUnpacedCapped,
  kUnpacedFree,
  kWav,
  kSoundConfig,
  kCheckData,
  kSoundAuto,
  kScale,
  kAspect43,
  kAspectSquare,
  kFullscreen,
  kWindowed,
  kTiming,
  kStartScene,
  kStartEvent,
  kRecord,
  kRecordEvents,
  kRecordQuality,
  kKeysPlayer,
  kKeysDemo,
  kSpeed,
  kVersion,
  kHelp,
  kCount  // not an option: the number of them
};

struct OptionHelp {
  const char* option;  // as it is written on the command line, with its argument: "--data DIR"
  const char* text;    // what it does, one sentence without a full stop
  OptionId id;
  const char* alias = nullptr;  // another name the parser takes for it ("-h")
};

inline constexpr OptionHelp kOptionHelp[] = {
    {"--data DIR",
     "look the data files up in DIR (default: the current directory; for the "
     "installed lumen-drift, its installed data set)",
     OptionId::kData},
    {"--headless", "no window and no real-time waiting: a virtual 70 Hz clock",
     OptionId::kHeadless},
    {"--trace FILE", "write the scene starts, display events and exit code to FILE",
     OptionId::kTrace},
    {"--input SCRIPT",
     "scripted keys, comma-separated K:esc-down, K:esc-up, K:other or K:f12 "
     "(the screenshot key); each takes effect right after display event K",
     OptionId::kInput},
    {"--dump-frames DIR", "write display events as indexed PNG files into DIR",
     OptionId::kDumpFrames},
    {"--dump-events A-B", "with --dump-frames: only events A to B (default: all)",
     OptionId::kDumpEvents},
    {"--unpaced=capped", "hold unpaced frames to one per refresh (default)",
     OptionId::kUnpacedCapped},
    {"--unpaced=free", "run unpaced frames as fast as the machine allows", OptionId::kUnpacedFree},
    {"--wav FILE", "with --headless: render the music into FILE", OptionId::kWav},
    {"--sound-config", "print the sound settings that BLASTER or GUS give, and exit",
     OptionId::kSoundConfig},
    {"--check-data [DIR]",
     "check every file a whole run reads in DIR (default: the data directory the run would "
     "use), print one line per file and what is wrong with it, and exit: 0 when a run can read "
     "them all, 1 when one is missing or unreadable, else 100 when one is too short",
     OptionId::kCheckData},
    {"--sound=auto",
     "with neither BLASTER nor GUS set, play on a default card, and silently "
     "(one warning) when there is no audio device; the installed lumen-drift "
     "always does",
     OptionId::kSoundAuto},
    {"--scale N",
     "a window of N x 320 by N x 240 pixels, N from 1 to 16 (default: the largest "
     "that fits the desktop)",
     OptionId::kScale},
    {"--aspect=4:3", "pixels 1.2 times as tall as wide, as on a 4:3 monitor (default)",
     OptionId::kAspect43},
    {"--aspect=square", "square pixels (N x 320 by N x 200)", OptionId::kAspectSquare},
    {"--fullscreen", "start full screen (F11 or Alt+Enter toggle it)", OptionId::kFullscreen},
    {"--windowed", "start in a window, where the settings file says fullscreen = yes",
     OptionId::kWindowed},
    {"--timing FILE", "write 'K SECONDS' for each display event K to FILE", OptionId::kTiming},
    {"--start-scene N", "start the window at scene N (1 to 7), computed up to there",
     OptionId::kStartScene},
    {"--start-event K", "start the window at display event K, computed up to there",
     OptionId::kStartEvent},
    {"--record FILE",
     "capture the run to a video (.mp4, .mkv or .webm) through ffmpeg; "
     "implies --headless",
     OptionId::kRecord},
    {"--record DIR/", "capture the run as numbered PNG files and a WAV file in DIR",
     OptionId::kRecord},
    {"--record-events A-B", "with --record: capture only display events A to B",
     OptionId::kRecordEvents},
    {"--record-quality Q",
     "high (default: close to the frames), lossless (every frame exact) "
     "or small",
     OptionId::kRecordQuality},
    {"--keys=player",
     "the player's keys (below) are the player's and never reach the demo "
     "(default)",
     OptionId::kKeysPlayer},
    {"--keys=demo",
     "every key reaches the demo's keyboard port, as on the original machine; the "
     "window then has no player keys",
     OptionId::kKeysDemo},
    {"--speed X",
     "play the window at X times real time: 1/8, 1/4, 1/2, 1 (default) or 2, the music at the "
     "same tempo with its pitch kept ([ and ] change it)",
     OptionId::kSpeed},
    {"--version", "print the program's name and version, and exit", OptionId::kVersion},
    {"--help", "show this text (also -h)", OptionId::kHelp, "-h"},
};
