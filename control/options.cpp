// SPDX-License-Identifier: MIT
#include "control/options.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/scene_count.hpp"
#include "machine/keyboard.hpp"
#include "base/build_features.hpp"
#include "base/lifecycle.hpp"
#include "control/usage_table.hpp"

namespace {
// The program's own name as it was started (build/demo: "demo"), for its usage text.
std::string programName = "demo";
// The options of this run; set by ParseOptions at start (tests change them through MutableOptions).
PlatformOptions options;
// What a run has before its command line: the built-in defaults, or the installed program's
// settings for a run in the window.
PlatformOptions defaults;

bool ParseCount(const std::string& s, std::int64_t& out) {
  if (s.empty() || s.size() > 15) return false;
  std::int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

bool ParseRange(const std::string& s, std::int64_t& from, std::int64_t& to) {
  const auto dash = s.find('-');
  if (dash == std::string::npos) {
    if (!ParseCount(s, from)) return false;
    to = from;
    return true;
  }
  return ParseCount(s.substr(0, dash), from) && ParseCount(s.substr(dash + 1), to) && from <= to;
}

// One entry of the usage text: the name indented, the text in a column of its own, wrapped
// within 80 columns; a name too long for its column has the text on the lines below it.
void AppendHelpEntry(std::string& out, std::string_view name, std::string_view text) {
  constexpr std::size_t kTextColumn = 24, kWidth = 80;
  std::string line = "  " + std::string(name);
  if (line.size() + 1 > kTextColumn) {
    out += line + "\n";
    line.clear();
  }
  line.resize(kTextColumn, ' ');
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
    if (line.size() > kTextColumn && line.size() + 1 + word.size() > kWidth) {
      out += line + "\n";
      line.assign(kTextColumn, ' ');
    }
    if (line.size() > kTextColumn) line += ' ';
    line += word;
  }
  out += line + "\n";
}

// The one line that matters, and where the rest is.
[[noreturn]] void UsageError(const std::string& what) {
  EndProgram(ExitCode::kUsage, MessageStream::kErr, "demo: " + what + "\nsee --help\n");
}

// A build for another machine was made without the window or the video capture: a run that
// needs one is refused before anything starts, in one line (code 4 as when no window opens).
void RefuseWhatTheBuildLacks(const PlatformOptions& o, bool windowOptionGiven) {
  if constexpr (!kBuildHasDisplay) {
    if (!o.headless)
      EndProgram(ExitCode::kNoWindow, MessageStream::kErr,
                 "demo: this build has no window; run it with --headless\n");
    if (windowOptionGiven)
      EndProgram(ExitCode::kUsage, MessageStream::kErr,
                 "demo: this build has no window: --scale, --aspect and --fullscreen are not "
                 "available\n");
  }
  if constexpr (!kBuildHasVideoCapture) {
    if (RecordKindOf(o.recordPath) == RecordKind::kVideo)
      EndProgram(ExitCode::kUsage, MessageStream::kErr,
                 "demo: this build cannot encode video; --record DIR/ captures pictures and a "
                 "WAV file\n");
  }
}

#ifndef DEMO_VERSION
#define DEMO_VERSION "unknown"
#endif
}  // namespace

const PlatformOptions& Options() { return options; }
void SetOptionDefaults(const PlatformOptions& base) { defaults = base; }
PlatformOptions& MutableOptions() { return options; }

std::string UsageText() {
  std::string text = "usage: " + programName + " [options]\n";
  for (const OptionHelp& o : kOptionHelp) AppendHelpEntry(text, o.option, o.text);
  text += "keys in the window:\n";
  for (const KeyHelp& k : kKeyHelp) AppendHelpEntry(text, k.keys, k.text);
  return text;
}

bool ParseInputScript(const std::string& text, std::vector<ScriptedKey>& out) {
  out.clear();
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find(',', pos);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(pos, end - pos);
    const auto colon = item.find(':');
    if (colon == std::string::npos) return false;
    ScriptedKey key{};
    if (!ParseCount(item.substr(0, colon), key.afterEvent)) return false;
    const std::string ev = item.substr(colon + 1);
    if (ev == "esc-down")
      key.code = kEscPress;
    else if (ev == "esc-up")
      key.code = kEscRelease;
    else if (ev == "other")
      key.code = kOtherPress;
    else if (ev == "f12")
      key.code = kF12Press;
    else
      return false;
    out.push_back(key);
    pos = end + 1;
  }
  // Keys after the same event keep their order.
  std::stable_sort(out.begin(), out.end(), [](const ScriptedKey& a, const ScriptedKey& b) {
    return a.afterEvent < b.afterEvent;
  });
  return true;
}

void ParseOptions(int argc, char** argv) {
  options = defaults;
  if (argc > 0 && argv[0] && argv[0][0]) {
    const std::string_view started = argv[0];
    programName = started.substr(started.rfind('/') + 1);
  }
  bool dumpEventsGiven = false;
  bool recordEventsGiven = false;
  bool windowOptionGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char* name) -> std::string {
      if (i + 1 >= argc) UsageError(std::string(name) + " needs a value");
      return argv[++i];
    };
    // Output paths name a file or directory; an empty one is no name at all.
    auto path = [&](const char* name) -> std::string {
      std::string v = value(name);
      if (v.empty()) UsageError(std::string(name) + " needs a non-empty value");
      return v;
    };
    if (arg == "--help" || arg == "-h") {
      EndProgram(ExitCode::kSuccess, MessageStream::kOut, UsageText());
    } else if (arg == "--version") {
      EndProgram(ExitCode::kSuccess, MessageStream::kOut,
                 std::string("LUMEN DRIFT ") + DEMO_VERSION + "\n");
    } else if (arg == "--keys=player") {
      options.keysToDemo = false;
    } else if (arg == "--keys=demo") {
      options.keysToDemo = true;
    } else if (arg == "--data") {
      // An empty directory name is the current directory, as without --data.
      const std::string dir = value("--data");
      options.dataDir = dir.empty() ? std::string(".") : dir;
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--trace") {
      options.tracePath = path("--trace");
    } else if (arg == "--input") {
      const std::string script = value("--input");
      if (!ParseInputScript(script, options.input)) UsageError("bad input script: " + script);
    } else if (arg == "--dump-frames") {
      options.dumpDir = path("--dump-frames");
    } else if (arg == "--dump-events") {
      const std::string range = value("--dump-events");
      if (!ParseRange(range, options.dumpFrom, options.dumpTo))
        UsageError("bad event range: " + range);
      dumpEventsGiven = true;
    } else if (arg == "--unpaced=capped") {
      options.unpacedFree = false;
    } else if (arg == "--unpaced=free") {
      options.unpacedFree = true;
    } else if (arg == "--wav") {
      options.wavPath = path("--wav");
    } else if (arg == "--sound-config") {
      options.soundConfig = true;
    } else if (arg == "--sound=auto") {
      options.soundAuto = true;
    } else if (arg == "--scale") {
      const std::string n = value("--scale");
      std::int64_t v = 0;
      if (!ParseCount(n, v) || v < 1 || v > kMaxScale) UsageError("bad scale: " + n);
      options.scale = static_cast<int>(v);
      windowOptionGiven = true;
    } else if (arg == "--aspect=4:3") {
      options.squarePixels = false;
      windowOptionGiven = true;
    } else if (arg == "--aspect=square") {
      options.squarePixels = true;
      windowOptionGiven = true;
    } else if (arg == "--fullscreen") {
      options.fullscreen = true;
      windowOptionGiven = true;
    } else if (arg == "--windowed") {
      options.fullscreen = false;
      windowOptionGiven = true;
    } else if (arg == "--timing") {
      options.timingPath = path("--timing");
    } else if (arg == "--start-scene") {
      const std::string n = value("--start-scene");
      std::int64_t v = 0;
      if (!ParseCount(n, v) || v < 1 || v > kSceneCount) UsageError("bad scene number: " + n);
      options.startScene = static_cast<int>(v);
    } else if (arg == "--start-event") {
      const std::string k = value("--start-event");
      if (!ParseCount(k, options.startEvent)) UsageError("bad event number: " + k);
    } else if (arg == "--record") {
      options.recordPath = path("--record");
    } else if (arg == "--record-events") {
      const std::string range = value("--record-events");
      if (!ParseRange(range, options.recordFrom, options.recordTo))
        UsageError("bad event range: " + range);
      recordEventsGiven = true;
    } else if (arg == "--record-quality") {
      options.recordQuality = value("--record-quality");
      if (options.recordQuality != "lossless" && options.recordQuality != "high" &&
          options.recordQuality != "small")
        UsageError("bad record quality: " + options.recordQuality);
    } else {
      UsageError("unknown option: " + arg);
    }
  }
  if (options.startScene > 0 && options.startEvent >= 0)
    UsageError("--start-scene and --start-event cannot be combined");
  if (!options.recordPath.empty()) {
    if (RecordKindOf(options.recordPath) == RecordKind::kNone)
      UsageError("--record needs a file ending in .mp4, .mkv or .webm, or a directory ending in /");
    if (!options.wavPath.empty()) UsageError("--record and --wav cannot be combined");
    // A capture is computed offline; no display is needed.
    options.headless = true;
  }
  if (!options.wavPath.empty() && !options.headless) UsageError("--wav needs --headless");
  if (dumpEventsGiven && options.dumpDir.empty()) UsageError("--dump-events needs --dump-frames");
  if (recordEventsGiven && options.recordPath.empty()) UsageError("--record-events needs --record");
  RefuseWhatTheBuildLacks(options, windowOptionGiven);
}
