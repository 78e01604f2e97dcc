// SPDX-License-Identifier: MIT
#include "control/settings.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "base/lifecycle.hpp"
#include "base/message_text.hpp"
#include "base/program_name.hpp"
#include "control/options.hpp"

namespace {
// A settings file is a few lines; anything much larger is not one.
constexpr std::size_t kMaxSettingsBytes = std::size_t{64} * 1024;

// The result is a view into the caller's text, so nothing is copied. Dropping '\r' lets files with
// CRLF line ends parse like any other.
std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool ParseWhole(std::string_view s, int low, int high, int& out) {
  // Three digits at most keep v within 999, so the sum below cannot overflow. Length counts, not
  // value: "007" reads as 7, but "0100" is refused even where 100 is allowed.
  if (s.empty() || s.size() > 3) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < low || v > high) return false;
  out = v;
  return true;
}

bool ParseYesNo(std::string_view s, bool& out) {
  // The comma expression stores the answer and then returns true for "understood", so "no" also
  // returns true, with out false.
  if (s == "yes" || s == "true") return out = true, true;
  if (s == "no" || s == "false") return out = false, true;
  return false;
}

// Part of an entry as the error line shows it: in quotes, escaped, and a long one cut short, so
// that the message stays one readable line.
std::string Quoted(std::string_view text) {
  constexpr std::size_t kShown = 40;
  return MessageQuoted(text, kShown);
}

// The byte order mark some editors put at the start of a UTF-8 file: no part of the first key.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// One `key = value` entry into `out`; an empty string when it is good, else what is wrong.
std::string ParseEntry(std::string_view key, std::string_view value, WindowSettings& out) {
  const std::string shown = Quoted(value);
  // An optional that already holds a value means the key came earlier in the same text. Each
  // branch asks this before it looks at the value, so a repeated key is reported as such even when
  // its second value is malformed.
  auto once = [&](const auto& field) -> std::string {
    return field ? Quoted(key) + " is given twice" : "";
  };
  if (key == "scale") {
    if (auto e = once(out.scale); !e.empty()) return e;
    int v = 0;
    if (!ParseWhole(value, 1, kMaxScale, v))
      return "scale " + shown + " is not a whole number from 1 to " + std::to_string(kMaxScale);
    out.scale = v;
  } else if (key == "aspect") {
    if (auto e = once(out.squarePixels); !e.empty()) return e;
    if (value == "4:3")
      out.squarePixels = false;
    else if (value == "square")
      out.squarePixels = true;
    else
      return "aspect " + shown + " is neither 4:3 nor square";
  } else if (key == "fullscreen") {
    if (auto e = once(out.fullscreen); !e.empty()) return e;
    bool v = false;
    if (!ParseYesNo(value, v)) return "fullscreen " + shown + " is neither yes nor no";
    out.fullscreen = v;
  } else if (key == "volume") {
    if (auto e = once(out.volume); !e.empty()) return e;
    int v = 0;
    if (!ParseWhole(value, 0, 100, v))
      return "volume " + shown + " is not a whole number from 0 to 100";
    out.volume = v;
  } else {
    return "unknown key " + Quoted(key) + " (the keys are scale, aspect, fullscreen and volume)";
  }
  return "";
}
}  // namespace

std::string SettingsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  // A relative path is passed over like an unset one, so the result does not depend on the current
  // directory.
  if (config && config[0] == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return "";
    base = std::string(home) + "/.config";
  }
  return base + "/lumen-drift/lumen-drift.conf";
}

bool ParseSettings(std::string_view text, WindowSettings& out, std::string& error) {
  // Starting empty matters for the duplicate check, which takes any value already in `out` for an
  // earlier entry.
  out = WindowSettings{};
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    text.remove_prefix(kByteOrderMark.size());
  int number = 0;
  while (!text.empty()) {
    // Counted before blank lines and comments are skipped, so the number in an error matches the
    // line in an editor.
    ++number;
    const std::size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    // A last line without '\n' gives npos: substr then took all that was left, and removing the
    // whole text ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    std::string what;
    // The first '=' splits the entry, so "volume = 5=6" has the value "5=6", which ParseEntry
    // refuses.
    const std::size_t equals = line.find('=');
    if (line.find('\0') != std::string_view::npos) {
      what = "not a line of text";
    } else if (equals == std::string_view::npos) {
      what = Quoted(line) + " is not a key = value entry";
    } else if (Trim(line.substr(0, equals)).empty()) {
      what = "an entry without a key";
    } else if (Trim(line.substr(equals + 1)).empty()) {
      what = Quoted(Trim(line.substr(0, equals))) + " has no value";
    } else {
      what = ParseEntry(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)), out);
    }
    if (!what.empty()) {
      // Entries before the bad one stay in `out`, so a caller must not use it after false.
      error = std::to_string(number) + ": " + what;
      return false;
    }
  }
  return true;
}

bool ReadSettingsFile(const std::string& path, WindowSettings& out, std::string& error) {
  out = WindowSettings{};
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) return true;  // no settings file: the defaults
    error = MessageEscaped(path) + ": " + std::strerror(err);
    return false;
  }
  // Checked before opening, since opening a FIFO for reading could wait for a writer. stat follows
  // symbolic links, so a link to a regular file passes.
  if (!S_ISREG(st.st_mode)) {
    error = MessageEscaped(path) + ": not a regular file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // The stream need not set errno; EIO stands in for 0 so that the message does not report
    // success.
    const int err = errno ? errno : EIO;
    error = MessageEscaped(path) + ": " + std::strerror(err);
    return false;
  }
  // One byte above the limit tells a full file from one too large: 65536 bytes pass, while a
  // longer file fills all 65537 and is refused without reading the rest.
  std::string text(kMaxSettingsBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Reaching the end early sets eofbit and failbit, which is the normal case here; only badbit
  // means a failed read.
  if (in.bad()) {
    const int err = errno ? errno : EIO;
    error = MessageEscaped(path) + ": " + std::strerror(err);
    return false;
  }
  // Cuts the unused zero bytes, which ParseSettings would otherwise refuse as not text.
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxSettingsBytes) {
    error = MessageEscaped(path) + ": larger than a settings file (" +
            std::to_string(kMaxSettingsBytes) + " bytes at most)";
    return false;
  }
  std::string where;
  if (!ParseSettings(text, out, where)) {
    error = MessageEscaped(path) + ":" + where;
    return false;
  }
  return true;
}

void ApplySettings(const WindowSettings& settings, PlatformOptions& defaults) {
  // Each test asks whether the setting was given, not what it is, so volume 0 or fullscreen "no"
  // still replaces the default.
  if (settings.scale) defaults.scale = *settings.scale;
  if (settings.squarePixels) defaults.squarePixels = *settings.squarePixels;
  if (settings.fullscreen) defaults.fullscreen = *settings.fullscreen;
  if (settings.volume) defaults.volume = *settings.volume;
}

void UseSettingsForWindowRuns(int argc, char** argv) {
  // This first parse only finds out what kind of run is asked for; a bad command line ends the
  // program here, before the settings file is read.
  ParseOptions(argc, argv);
  const PlatformOptions& given = Options();
  // Headless runs and captures stay reproducible; the checks open no window.
  if (given.headless || given.soundConfig || given.checkData) return;
  const std::string path = SettingsPath();
  if (path.empty()) return;
  WindowSettings settings;
  std::string error;
  if (!ReadSettingsFile(path, settings, error))
    EndProgram(ExitCode::kUsage, MessageStream::kErr, MessageLead() + error + "\n");
  // Built from fresh defaults rather than from `given`, so command-line values do not become
  // defaults. The settings show in Options() only once ParseOptions runs again.
  PlatformOptions defaults;
  ApplySettings(settings, defaults);
  SetOptionDefaults(defaults);
}
