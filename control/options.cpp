// SPDX-License-Identifier: MIT
#include "control/options.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/scene_list.hpp"
#include "machine/keyboard.hpp"
#include "base/build_features.hpp"
#include "base/lifecycle.hpp"
#include "base/message_text.hpp"
#include "control/usage_table.hpp"
#include "player/player.hpp"
#include "base/program_name.hpp"

namespace {
// The options of this run; set by ParseOptions at start (tests change them through MutableOptions).
PlatformOptions options;
// What a run has before its command line: the built-in defaults, or the installed program's
// settings for a run in the window.
PlatformOptions defaults;

// Accepts digits only, so a sign, a space or an empty string fails. The 15-digit limit keeps the
// value below 10^15, so the multiplication cannot overflow 64 bits. `out` is written only on
// success.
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

// A single number is a range of one: "7" gives 7 to 7, "12-40" gives 12 to 40. The split is at the
// first dash, so "-5", "5-" and "1-2-3" all fail in ParseCount, and "9-3" fails the order check.
// `from` may already be overwritten when this returns false.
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
  // The indent takes two columns and at least one blank must follow the name, so names of up to 21
  // characters share a line with their text.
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
    // The last word has no space after it; npos + 1 would wrap to 0, remove nothing and loop
    // forever.
    text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
    // The first test means the line already holds a word. A word wider than the 56 columns left is
    // therefore written on its own and overruns, with no blank line before it.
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
  EndProgram(ExitCode::kUsage, MessageStream::kErr, MessageLead() + what + "\nsee --help\n");
}

// A build for another machine was made without the window or the video capture: a run that
// needs one is refused before anything starts, in one line (code 4 as when no window opens).
void RefuseWhatTheBuildLacks(const PlatformOptions& o, bool windowOptionGiven) {
  if constexpr (!kBuildHasDisplay) {
    if (!o.headless)
      EndProgram(ExitCode::kNoWindow, MessageStream::kErr,
                 MessageLead() + "this build has no window; run it with --headless\n");
    if (windowOptionGiven)
      EndProgram(ExitCode::kUsage, MessageStream::kErr,
                 MessageLead() +
                     "this build has no window: --scale, --aspect and --fullscreen are not "
                     "available\n");
  }
  if constexpr (!kBuildHasVideoCapture) {
    if (RecordKindOf(o.recordPath) == RecordKind::kVideo)
      EndProgram(ExitCode::kUsage, MessageStream::kErr,
                 MessageLead() +
                     "this build cannot encode video; --record DIR/ captures pictures and a "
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
  std::string text = "usage: " + ProgramName() + " [options]\n";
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

namespace {
// The table's entry for a command-line word (by the option's name or its alias); null when the
// table has none.
const OptionHelp* EntryFor(std::string_view arg) {
  for (const OptionHelp& o : kOptionHelp) {
    const std::string_view option = o.option;
    if (option.substr(0, option.find(' ')) == arg || (o.alias && arg == o.alias)) return &o;
  }
  return nullptr;
}

// What the table's entry writes after the option's name: nothing, a value, or a value in
// brackets that may be left out.
enum class ValueForm { kNone, kRequired, kOptional };
ValueForm FormOfValue(const OptionHelp& o) {
  const std::string_view option = o.option;
  const std::size_t space = option.find(' ');
  if (space == std::string_view::npos) return ValueForm::kNone;
  return option.substr(space + 1, 1) == "[" ? ValueForm::kOptional : ValueForm::kRequired;
}

// What the options given so far leave to check once all are read.
struct GivenOptions {
  bool dumpEvents = false;
  bool recordEvents = false;
  bool windowOption = false;
};

// Output paths name a file or directory; an empty one is no name at all.
std::string PathValue(const std::string& name, const std::string& v) {
  if (v.empty()) UsageError(name + " needs a non-empty value");
  return v;
}

// Applies option `id` (named `name`) with its value `v` (empty for an option without one).
void Apply(OptionId id, const std::string& name, const std::string& v, GivenOptions& given) {
  std::int64_t n = 0;
  switch (id) {
    case OptionId::kHelp:
      EndProgram(ExitCode::kSuccess, MessageStream::kOut, UsageText());
    case OptionId::kVersion:
      EndProgram(ExitCode::kSuccess, MessageStream::kOut,
                 std::string("LUMEN DRIFT ") + DEMO_VERSION + "\n");
    case OptionId::kKeysPlayer:
      options.keysToDemo = false;
      break;
    case OptionId::kKeysDemo:
      options.keysToDemo = true;
      break;
    case OptionId::kData:
      // An empty directory name is the current directory, as without --data.
      options.dataDir = v.empty() ? std::string(".") : v;
      break;
    case OptionId::kHeadless:
      options.headless = true;
      break;
    case OptionId::kTrace:
      options.tracePath = PathValue(name, v);
      break;
    case OptionId::kInput:
      if (!ParseInputScript(v, options.input)) UsageError("bad input script: " + MessageEscaped(v));
      break;
    case OptionId::kDumpFrames:
      options.dumpDir = PathValue(name, v);
      break;
    case OptionId::kDumpEvents:
      if (!ParseRange(v, options.dumpFrom, options.dumpTo))
        UsageError("bad event range: " + MessageEscaped(v));
      given.dumpEvents = true;
      break;
    case OptionId::kUnpacedCapped:
      options.unpacedFree = false;
      break;
    case OptionId::kUnpacedFree:
      options.unpacedFree = true;
      break;
    case OptionId::kWav:
      options.wavPath = PathValue(name, v);
      break;
    case OptionId::kSoundConfig:
      options.soundConfig = true;
      break;
    case OptionId::kCheckData:
      options.checkData = true;
      options.checkDataDir = v;
      break;
    case OptionId::kSoundAuto:
      options.soundAuto = true;
      break;
    case OptionId::kScale:
      if (!ParseCount(v, n) || n < 1 || n > kMaxScale)
        UsageError("bad scale: " + MessageEscaped(v));
      options.scale = static_cast<int>(n);
      given.windowOption = true;
      break;
    case OptionId::kAspect43:
      options.squarePixels = false;
      given.windowOption = true;
      break;
    case OptionId::kAspectSquare:
      options.squarePixels = true;
      given.windowOption = true;
      break;
    case OptionId::kFullscreen:
      options.fullscreen = true;
      given.windowOption = true;
      break;
    case OptionId::kWindowed:
      options.fullscreen = false;
      given.windowOption = true;
      break;
    case OptionId::kTiming:
      options.timingPath = PathValue(name, v);
      break;
    case OptionId::kStartScene:
      if (!ParseCount(v, n) || n < 1 || n > kSceneCount)
        UsageError("bad scene number: " + MessageEscaped(v));
      options.startScene = static_cast<int>(n);
      break;
    case OptionId::kStartEvent:
      if (!ParseCount(v, options.startEvent)) UsageError("bad event number: " + MessageEscaped(v));
      break;
    case OptionId::kRecord:
      options.recordPath = PathValue(name, v);
      break;
    case OptionId::kRecordEvents:
      if (!ParseRange(v, options.recordFrom, options.recordTo))
        UsageError("bad event range: " + MessageEscaped(v));
      given.recordEvents = true;
      break;
    case OptionId::kRecordQuality:
      if (v != "lossless" && v != "high" && v != "small")
        UsageError("bad record quality: " + MessageEscaped(v));
      options.recordQuality = v;
      break;
    case OptionId::kSpeed:
      if (!ParseSpeed(v.c_str(), options.speedShift)) UsageError("bad speed: " + v);
      break;
    case OptionId::kCount:
      break;
  }
}
}  // namespace

void ParseOptions(int argc, char** argv) {
  options = defaults;
  GivenOptions given;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const OptionHelp* entry = EntryFor(arg);
    if (!entry) UsageError("unknown option: " + MessageEscaped(arg));
    std::string value;
    const ValueForm form = FormOfValue(*entry);
    if (form == ValueForm::kRequired) {
      if (i + 1 >= argc) UsageError(arg + " needs a value");
      value = argv[++i];
    } else if (form == ValueForm::kOptional && i + 1 < argc && argv[i + 1][0] != '-') {
      value = argv[++i];
    }
    Apply(entry->id, arg, value, given);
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
  if (given.dumpEvents && options.dumpDir.empty()) UsageError("--dump-events needs --dump-frames");
  if (given.recordEvents && options.recordPath.empty())
    UsageError("--record-events needs --record");
  // The data check opens no window, so a build without one checks as well as any.
  if (!options.checkData) RefuseWhatTheBuildLacks(options, given.windowOption);
}
