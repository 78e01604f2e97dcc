// SPDX-License-Identifier: MIT
#pragma once
// The keys in the window and the page, one table: the player's panel of keys shows it, and
// --help and the manual page print it beside the options (control/usage_table.hpp). Plain data.

struct KeyHelp {
  const char* keys;  // "F11, Alt+Enter"
  const char* text;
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
    {"[ and ]", "slower and faster: 1/8, 1/4, 1/2, 1 or 2 times real time, the music with it"},
    {"Tab", "the bar: scene, display event, time and length, and a timeline to click on"},
    {"?, F1", "the keys, in a panel over the picture"},
    {"Q", "quit (exit code 0)"},
    {"Esc",
     "releasing it cuts the running scene phase short, until the next key event; the keys "
     "above are the player's and never reach the demo, every other key does"},
    {"F11, Alt+Enter", "full screen on and off"},
    {"F12", "save the frame on screen as screenshot-NNNN.png in the current directory"},
};
