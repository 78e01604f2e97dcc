// SPDX-License-Identifier: MIT
#pragma once
// The settings that persist between runs of the installed program in its window: a few
// `key = value` lines in the user's settings file. A run in the window reads them as its
// defaults and the command line wins; headless runs and captures read none, so that they stay
// reproducible.
#include <optional>
#include <string>
#include <string_view>

struct PlatformOptions;

struct WindowSettings {
  std::optional<int> scale;          // scale = N, 1 to kMaxScale
  std::optional<bool> squarePixels;  // aspect = 4:3 or square
  std::optional<bool> fullscreen;    // fullscreen = yes or no
  std::optional<int> volume;         // volume = 0 to 100, the player's starting volume in percent
};

// $XDG_CONFIG_HOME/lumen-drift/lumen-drift.conf, or under $HOME/.config when XDG_CONFIG_HOME is
// unset, empty or not an absolute path; empty when neither gives a place.
std::string SettingsPath();

// The settings a file's text gives. On a bad entry: false, and `error` is "LINE: what is wrong".
bool ParseSettings(std::string_view text, WindowSettings& out, std::string& error);

// Reads the settings file at `path`; a missing file is no settings at all. On a file that cannot
// be read or holds a bad entry: false, and `error` is one line naming the file (and the line).
bool ReadSettingsFile(const std::string& path, WindowSettings& out, std::string& error);

// The run's defaults with the settings in place of the built-in ones.
void ApplySettings(const WindowSettings& settings, PlatformOptions& defaults);

// For the installed program, before its start-up: when the command line asks for a run in the
// window, the settings file's values become the defaults that the command line then overrides.
// A bad settings file ends the program with exit code 2 and one line naming the file and line.
void UseSettingsForWindowRuns(int argc, char** argv);
