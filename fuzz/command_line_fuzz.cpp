// SPDX-License-Identifier: MIT
// The command line: random options and output names, parsed and started in-process in a sandbox
// that holds a data directory, links and hard links to its files, directories of pictures and a
// device. Whatever the names, a start either refuses (a documented exit with one line) or gives
// every output a place of its own: no output lands on a data file (the data files stay byte for
// byte what they were) or on another output, which a check of its own computes from the names
// independently of the program.
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "fuzz/fuzz_support.hpp"
#include "base/lifecycle.hpp"
#include "control/options.hpp"
#include "control/startup.hpp"

namespace fs = std::filesystem;

namespace {
// The data files of the sandbox (any bytes: the start reads none of them) and what they hold.
const std::map<std::string, std::string> kData = {{"grey.col", std::string(768, '\7')},
                                                  {"Scr.raw", "picture"},
                                                  {"zelk2.S3M", "module"},
                                                  {"tun128.RAW", "texture"}};

const fs::path& Sandbox() {
  static const fs::path dir =
      fs::temp_directory_path() / ("command-line-fuzz-" + std::to_string(getpid()));
  return dir;
}

// The sandbox afresh: dd/ the data directory; out/ a place for outputs with a link and a hard link
// to data files, a link to a directory, a directory of pictures holding a link, and a device link.
void MakeSandbox() {
  const fs::path& s = Sandbox();
  std::error_code ec;
  fs::remove_all(s, ec);
  fs::create_directories(s / "dd");
  fs::create_directories(s / "out" / "rec");
  for (const auto& [name, bytes] : kData) std::ofstream(s / "dd" / name, std::ios::binary) << bytes;
  fs::create_symlink("../dd/grey.col", s / "out" / "link.txt");
  fs::create_hard_link(s / "dd" / "Scr.raw", s / "out" / "hard.txt");
  fs::create_directory_symlink("../dd", s / "out" / "dd-link");
  fs::create_symlink("../../dd/tun128.RAW", s / "out" / "rec" / "000001.png");
  fs::create_symlink("/dev/null", s / "out" / "null");
  std::ofstream(s / "out" / "old.txt") << "old";
}

// Pieces output names are made of: the sandbox's entries, data names in other cases, picture and
// music names, names the encoder would read as addresses or options.
const char* const kPieces[] = {
    "dd",         "out",        "rec",        ".",         "..",         "dd-link", "link.txt",
    "hard.txt",   "null",       "old.txt",    "grey.col",  "GREY.COL",   "scr.raw", "ZELK2.s3m",
    "000000.png", "000001.png", "000012.png", "music.wav", "t.txt",      "v.mkv",   "v.mp4",
    "file:v.mkv", "-v.webm",    "new",        "/dev/null", "/dev/stdout"};

std::string Name(FuzzedDataProvider& in) {
  std::string name = in.ConsumeBool() ? "" : (Sandbox() / "").string();
  const int parts = in.ConsumeIntegralInRange(1, 4);
  for (int i = 0; i < parts; ++i) {
    const char* piece = kPieces[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kPieces) - 1)];
    if (piece[0] == '/') return piece;
    if (i > 0) name += '/';
    name += piece;
  }
  if (in.ConsumeIntegralInRange(0, 3) == 0) name += '/';
  return name;
}

// What the check computes of a name on its own: the directory (real path) and the file name the
// output takes, or the file a stream output writes to.
struct Spot {
  std::string dir, name;
  bool stream = false, device = false;
  dev_t dev = 0;
  ino_t ino = 0;
};

std::string RealDir(const std::string& dir) {
  char buffer[PATH_MAX];
  return realpath(dir.empty() ? "." : dir.c_str(), buffer) ? buffer : "?" + dir;
}

bool InDevOrProc(const std::string& path) {
  char buffer[PATH_MAX];
  std::string p = path;
  // Link by link: /dev/stdout leads to /proc/self/fd/1.
  for (int hop = 0; hop < 8; ++hop) {
    const std::string absolute = p[0] == '/' ? p : RealDir(".") + "/" + p;
    if (absolute.rfind("/dev/", 0) == 0 || absolute.rfind("/proc/", 0) == 0) return true;
    const ssize_t n = readlink(p.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0) return false;
    buffer[n] = 0;
    const std::string target = buffer;
    p = target[0] == '/' ? target : p.substr(0, p.rfind('/') + 1) + target;
  }
  return false;
}

Spot SpotOf(std::string path) {
  Spot s;
  struct stat st {};
  const bool exists = stat(path.c_str(), &st) == 0;
  if (exists && !S_ISDIR(st.st_mode) && (!S_ISREG(st.st_mode) || InDevOrProc(path))) {
    s.stream = true;
    s.device = S_ISCHR(st.st_mode);
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    return s;
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const auto slash = path.rfind('/');
  s.dir = RealDir(slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash));
  s.name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (s.name == "." || s.name == "..") {
    const std::string real = RealDir(path);
    s.dir = real.substr(0, real.rfind('/'));
    s.name = real.substr(real.rfind('/') + 1);
  }
  return s;
}

bool Same(const Spot& a, const Spot& b) {
  if (a.stream || b.stream)
    return a.stream && b.stream && a.dev == b.dev && a.ino == b.ino && !a.device;
  return a.dir == b.dir && a.name == b.name;
}

bool Digits(const std::string& s) {
  return s.size() >= 6 &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct Output {
  std::string option, path;
  bool directory = false, capture = false;
};

bool Collide(const Output& a, const Output& b) {
  if (!a.directory && !b.directory) return Same(SpotOf(a.path), SpotOf(b.path));
  if (a.directory && b.directory) return RealDir(a.path) == RealDir(b.path);
  const Output& dir = a.directory ? a : b;
  const Spot file = SpotOf(a.directory ? b.path : a.path);
  if (file.stream) return false;
  const Spot self = SpotOf(dir.path);
  if (file.dir == self.dir && file.name == self.name) return true;
  if (file.dir != RealDir(dir.path)) return false;
  const bool picture = file.name.size() > 4 &&
                       file.name.compare(file.name.size() - 4, 4, ".png") == 0 &&
                       Digits(file.name.substr(0, file.name.size() - 4));
  return picture || (dir.capture && file.name == "music.wav");
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The output would write a data file: a data name in the data directory, or one of its files
// under another name.
bool OnData(const Output& o) {
  if (o.directory) return false;
  const Spot spot = SpotOf(o.path);
  if (spot.stream) return false;
  const std::string ext = spot.name.rfind('.') == std::string::npos
                              ? ""
                              : Lower(spot.name.substr(spot.name.rfind('.')));
  if (spot.dir == RealDir((Sandbox() / "dd").string()) &&
      (ext == ".raw" || ext == ".col" || ext == ".tab" || ext == ".s3m"))
    return true;
  struct stat st {};
  if (stat(o.path.c_str(), &st) != 0) return false;
  for (const auto& [name, bytes] : kData) {
    struct stat d {};
    if (stat((Sandbox() / "dd" / name).c_str(), &d) == 0 && d.st_dev == st.st_dev &&
        d.st_ino == st.st_ino)
      return true;
  }
  return false;
}

void CheckDataIntact() {
  for (const auto& [name, bytes] : kData) {
    const fs::path p = Sandbox() / "dd" / name;
    if (fs::is_symlink(p) || !fs::is_regular_file(p)) std::abort();
    std::ifstream in(p, std::ios::binary);
    if (std::string(std::istreambuf_iterator<char>(in), {}) != bytes) std::abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetExitHandler(ThrowProgramEnded);
  std::freopen("/dev/null", "w", stdout);
  fs::create_directories(Sandbox());
  if (chdir(Sandbox().c_str()) != 0) std::abort();
  unsetenv("BLASTER");
  unsetenv("GUS");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  MakeSandbox();
  static const char* const kOutputs[] = {"--trace", "--timing", "--wav", "--record",
                                         "--dump-frames"};
  std::vector<std::string> args = {"demo", "--headless", "--data", (Sandbox() / "dd").string()};
  std::vector<Output> outputs;
  bool record = false;
  const int count = in.ConsumeIntegralInRange(1, 4);
  for (int i = 0; i < count; ++i) {
    const std::string option =
        kOutputs[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kOutputs) - 1)];
    if (option == "--record" && record) continue;  // one capture a run
    std::string path = Name(in);
    if (option == "--record" && path.back() != '/') path += in.ConsumeBool() ? ".mkv" : "/";
    record = record || option == "--record";
    args.insert(args.end(), {option, path});
    // A later --trace replaces an earlier one: only the last of each option counts.
    std::erase_if(outputs, [&](const Output& o) { return o.option == option; });
    outputs.push_back({option, path,
                       option == "--dump-frames" || (option == "--record" && path.back() == '/'),
                       option == "--record"});
  }
  if (record && std::any_of(outputs.begin(), outputs.end(),
                            [](const Output& o) { return o.option == "--wav"; }))
    return 0;  // a usage error, nothing to check
  // Judged on the sandbox as the user named it, before the start changes anything.
  bool mustRefuse = false;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    mustRefuse = mustRefuse || OnData(outputs[i]);
    for (std::size_t j = i + 1; j < outputs.size(); ++j)
      mustRefuse = mustRefuse || Collide(outputs[i], outputs[j]);
  }
  // Replaying a finding: the command line it stands for.
  if (std::getenv("SHOW_COMMAND_LINE")) {
    for (const auto& a : args) std::fprintf(stderr, "'%s' ", a.c_str());
    std::fprintf(stderr, "\n");
  }
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  bool started = false;
  try {
    StartPlatform(static_cast<int>(args.size()), argv.data());
    started = true;
    EndProgram(ExitCode::kSuccess);
  } catch (const ProgramEnded& end) {
    // A refusal: a usage error, or an output the run cannot start, each said in a line.
    if (!started && (end.code != 2 || end.text.rfind("demo: ", 0) != 0)) std::abort();
  }
  CheckDataIntact();
  if (started && mustRefuse) std::abort();
  return 0;
}
