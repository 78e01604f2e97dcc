/*
 * Turns the command line into one shared set of options that callers read through Options.
 * ParseOptions resets that set, walks the arguments once from left to right and hands ranges and
 * key scripts to small parsers that report failure by returning false. Bad input ends the program
 * through UsageError, so ParseOptions returns only when each argument was accepted. Checks between
 * options wait until the walk is over, which lets those options come in either order.
 */
#include "platform/options.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/keyboard.hpp"
#include "platform/lifecycle.hpp"

namespace {
// The options of this run; set by ParseOptions at start (tests change them through MutableOptions).
PlatformOptions options;

// Accepts decimal digits alone: a sign, a space or an empty string fails. The cap of 15 digits
// keeps v at or below 999999999999999, so the multiplication cannot overflow 64 bits. On failure
// out keeps its old value.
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

// A lone number is a range of one: "5" gives 5 to 5, while "3-7" gives 3 to 7. "7-3" fails on the
// order, "3-" and "-7" on the empty half. from may already be overwritten when this returns false.
bool ParseRange(const std::string& s, std::int64_t& from, std::int64_t& to) {
  const auto dash = s.find('-');
  if (dash == std::string::npos) {
    if (!ParseCount(s, from)) return false;
    to = from;
    return true;
  }
  return ParseCount(s.substr(0, dash), from) && ParseCount(s.substr(dash + 1), to) && from <= to;
}

// Callers rely on this not returning: value would otherwise go on to read past the last argument.
[[noreturn]] void UsageError(const std::string& what) {
  EndProgram(2, MessageStream::kErr, "demo: " + what + "\n\n" + UsageText());
}
}  // namespace

const PlatformOptions& Options() { return options; }
PlatformOptions& MutableOptions() { return options; }

const char* UsageText() {
  return "usage: demo [options]\n"
         "  --data DIR            look data files up in DIR (default: the current directory)\n"
         "  --headless            no window and no real-time waiting (a virtual 70 Hz clock)\n"
         "  --trace FILE          write the scene starts, display events and exit code to FILE\n"
         "  --input SCRIPT        scripted keys: K:esc-down, K:esc-up or K:other, comma-separated;\n"
         "                        each takes effect right after display event K\n"
         "  --dump-frames DIR     write display events as indexed PNG files into DIR\n"
         "  --dump-events A-B     only events A to B (default: all)\n"
         "  --unpaced=capped      hold unpaced frames to one per refresh (default)\n"
         "  --unpaced=free        run unpaced frames as fast as the machine allows\n"
         "  --wav FILE            headless: render the music into FILE\n"
         "  --sound-config        print the sound settings BLASTER or GUS give, and exit\n"
         "  --help                show this text\n";
}

// Each item needs a colon, so an empty script fails. So does a trailing comma: after "2:other,"
// pos equals the text's size and the loop runs once more on an empty item. After a failure out may
// still hold the items before the bad one.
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
    if (ev == "esc-down") key.code = kEscPress;
    else if (ev == "esc-up") key.code = kEscRelease;
    else if (ev == "other") key.code = kOtherPress;
    else return false;
    out.push_back(key);
    pos = end + 1;
  }
  // Keys after the same event keep their order.
  std::stable_sort(out.begin(), out.end(), [](const ScriptedKey& a, const ScriptedKey& b) {
    // Compares the event alone: "5:other,2:esc-down,2:esc-up" becomes down and up at 2, then other
    // at 5.
    return a.afterEvent < b.afterEvent;
  });
  return true;
}

void ParseOptions(int argc, char** argv) {
  // Back to the defaults, so nothing set by an earlier call or through MutableOptions survives.
  options = PlatformOptions{};
  bool dumpEventsGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument as it stands, even one that begins with dashes, and moves i past it
    // so that the loop does not read it as an option.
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
      EndProgram(0, MessageStream::kOut, UsageText());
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
    } else {
      UsageError("unknown option: " + arg);
    }
  }
  if (!options.wavPath.empty() && !options.headless) UsageError("--wav needs --headless");
  if (dumpEventsGiven && options.dumpDir.empty()) UsageError("--dump-events needs --dump-frames");
}
