// SPDX-License-Identifier: MIT
#pragma once
// The command line's documentation: one table of the options and one of the keys, from which
// both `--help` and the installed manual page are made (the page by tools/make_manual.cpp at
// build time), so the two cannot tell different stories. Plain data, no dependencies.

struct OptionHelp {
  const char* option;  // as it is written on the command line, with its argument: "--data DIR"
  const char* text;    // what it does, one sentence without a full stop
};

struct KeyHelp {
  const char* keys;  // "F11, Alt+Enter"
  const char* text;
};

inline constexpr OptionHelp kOptionHelp[] = {
    {"--data DIR",
     "look the data files up in DIR (default: the current directory; for the "
     "installed lumen-drift, its installed data set)"},
    {"--headless", "no window and no real-time waiting: a virtual 70 Hz clock"},
    {"--trace FILE", "write the scene starts, display events and exit code to FILE"},
    {"--input SCRIPT",
     "scripted keys, comma-separated K:esc-down, K:esc-up, K:other or K:f12 "
     "(the screenshot key); each takes effect right after display event K"},
    {"--dump-frames DIR", "write display events as indexed PNG files into DIR"},
    {"--dump-events A-B", "with --dump-frames: only events A to B (default: all)"},
    {"--unpaced=capped", "hold unpaced frames to one per refresh (default)"},
    {"--unpaced=free", "run unpaced frames as fast as the machine allows"},
    {"--wav FILE", "with --headless: render the music into FILE"},
    {"--sound-config", "print the sound settings that BLASTER or GUS give, and exit"},
    {"--sound=auto",
     "with neither BLASTER nor GUS set, play on a default card, and silently "
     "(one warning) when there is no audio device; the installed lumen-drift "
     "always does"},
    {"--scale N",
     "a window of N x 320 by N x 240 pixels, N from 1 to 16 (default: the largest "
     "that fits the desktop)"},
    {"--aspect=4:3", "pixels 1.2 times as tall as wide, as on a 4:3 monitor (default)"},
    {"--aspect=square", "square pixels (N x 320 by N x 200)"},
    {"--fullscreen", "start full screen (F11 or Alt+Enter toggle it)"},
    {"--windowed", "start in a window, where the settings file says fullscreen = yes"},
    {"--timing FILE", "write 'K SECONDS' for each display event K to FILE"},
    {"--start-scene N", "start the window at scene N (1 to 7), computed up to there"},
    {"--start-event K", "start the window at display event K, computed up to there"},
    {"--record FILE",
     "capture the run to a video (.mp4, .mkv or .webm) through ffmpeg; "
     "implies --headless"},
    {"--record DIR/", "capture the run as numbered PNG files and a WAV file in DIR"},
    {"--record-events A-B", "with --record: capture only display events A to B"},
    {"--record-quality Q",
     "high (default: close to the frames), lossless (every frame exact) "
     "or small"},
    {"--keys=player",
     "the player's keys (below) are the player's and never reach the demo "
     "(default)"},
    {"--keys=demo",
     "every key reaches the demo's keyboard port, as on the original machine; the "
     "window then has no player keys"},
    {"--version", "print the program's name and version, and exit"},
    {"--help", "show this text (also -h)"},
};

inline constexpr KeyHelp kKeyHelp[] = {
    {"Space, Pause", "pause and resume: the picture, the refresh clock and the music together"},
    {". and ,", "one display event forward or back, and pause"},
    {"Left, Right", "5 seconds back or forward"},
    {"Page Up, Page Down",
     "the start of the scene shown (within its first second: of the one "
     "before), the start of the next scene"},
    {"Home", "the start of the run"},
    {"Up, Down, M", "volume up, down (steps of 10 %), mute"},
    {"Tab", "the bar: scene, display event, time and length, and a timeline to click on"},
    {"Q", "quit (exit code 0)"},
    {"Esc",
     "releasing it cuts the running scene phase short, until the next key event; the keys "
     "above are the player's and never reach the demo, every other key does"},
    {"F11, Alt+Enter", "full screen on and off"},
    {"F12", "save the frame on screen as screenshot-NNNN.png in the current directory"},
};
