// SPDX-License-Identifier: MIT
#include "tests/process.hpp"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

extern char** environ;

namespace {
// A file that is missing or empty gives an empty string, as for `out` when the child's output went
// to the pipe and no file was made.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The X, GL and D-Bus libraries behind the window keep a few start-up allocations to the end of
// the process: a sanitizer build's leak check passes over them by the suppressions file. SDL loads
// them at run time and may unload them again before the check (D-Bus at SDL_Quit, where no other
// library it links holds it), which leaves their allocations without a library to name; loaded
// from the start they stay named.
std::string PreloadedLibraries() {
  std::string list;
  for (const char* dir : {"/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib64"})
    for (const char* lib :
         {"libX11.so.6", "libX11-xcb.so.1", "libXext.so.6", "libXcursor.so.1", "libXi.so.6",
          "libXrandr.so.2", "libXss.so.1", "libXfixes.so.3", "libxkbcommon.so.0", "libGL.so.1",
          "libGLX_mesa.so.0", "dri/swrast_dri.so", "libdbus-1.so.3"}) {
      const auto path = std::filesystem::path(dir) / lib;
      if (!std::filesystem::exists(path)) continue;
      if (!list.empty()) list += ':';
      list += path.string();
    }
  return list;
}
}  // namespace

ProcessResult RunDemoProcess(const std::vector<std::string>& args,
                             const std::vector<std::string>& env, const ProcessControl& control) {
  TempDir io;
  const std::string outPath = (io.path / "out").string(), errPath = (io.path / "err").string();
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
  for (const auto& entry : env) {
    const std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(envStrings, [&](const std::string& s) { return s.rfind(name, 0) == 0; });
    if (entry.size() > name.size()) envStrings.push_back(entry);
  }
  int noReader[2] = {-1, -1};
  if (control.stdoutWithoutReader && pipe(noReader) == 0) close(noReader[0]);
  for (const auto& name : control.emptyEnv) {
    std::erase_if(envStrings, [&](const std::string& s) { return s.rfind(name + "=", 0) == 0; });
    envStrings.push_back(name + "=");
  }
  const pid_t pid = fork();
  if (pid == 0) {
    const int out =
        noReader[1] >= 0 ? noReader[1] : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    dup2(out, 1);
    dup2(err, 2);
    dup2(in, 0);
    if (control.fileSizeLimit) {
      // As `ulimit -f` in a shell leaves it: a write past the limit sends SIGXFSZ, whose default
      // kills the process, unless the program sees to it itself.
      std::signal(SIGXFSZ, SIG_DFL);
      const rlimit limit{control.fileSizeLimit, control.fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (control.descriptorsLeft >= 0) {
      const int lowestFree = dup(0);
      close(lowestFree);
      const rlim_t count =
          static_cast<rlim_t>(lowestFree) + static_cast<rlim_t>(control.descriptorsLeft);
      const rlimit limit{count, count};
      setrlimit(RLIMIT_NOFILE, &limit);
    }
    if (!control.workingDir.empty() && chdir(control.workingDir.c_str()) != 0) _exit(126);
    // Root reads every file whatever its mode: a test of what an ordinary user may not read
    // drops to the unprivileged account.
    constexpr uid_t kNobody = 65534;
    if (control.asOrdinaryUser && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
      _exit(126);
    const char* program = control.program.empty() ? DEMO_BINARY : control.program.c_str();
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    execve(program, argv.data(), envp.data());
    _exit(127);
  }
  if (noReader[1] >= 0) close(noReader[1]);
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto since = [](Clock::time_point t) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
  };
  ProcessResult r;
  int status = 0;
  Clock::time_point signalled{};
  bool sent = false;
  rusage usage{};
  while (wait4(pid, &status, WNOHANG, &usage) == 0) {
    const bool due =
        (control.signalAfterMs >= 0 && since(start) >= control.signalAfterMs) ||
        (!control.signalWhenExists.empty() && std::filesystem::exists(control.signalWhenExists));
    if (!sent && due) {
      kill(pid, control.signal);
      signalled = Clock::now();
      sent = true;
    }
    if (since(start) >= control.timeLimitMs) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      r.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (sent) r.msAfterSignal = since(signalled);
  r.peakRssKiB = usage.ru_maxrss;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = Slurp(outPath);
  r.err = Slurp(errPath);
  return r;
}

TempDir::TempDir() {
  std::random_device rd;
  for (;;) {
    path = std::filesystem::temp_directory_path() / ("demo-test-" + std::to_string(rd()));
    // False when the directory already exists, so a number in use leads to another draw instead of
    // a shared directory.
    if (std::filesystem::create_directory(path)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // A failed removal is reported in `ec` instead of thrown, which in a destructor would end the
  // test process.
  std::filesystem::remove_all(path, ec);
}

void TempDir::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
  std::ofstream out(path / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::Read(const std::string& name) const { return Slurp(path / name); }

void CopyDataFiles(const TempDir& dir, const std::vector<std::string>& names) {
  for (const auto& n : names)
    std::filesystem::copy_file(std::filesystem::path(DEMO_DATA_DIR) / n, dir.path / n,
                               std::filesystem::copy_options::overwrite_existing);
}

std::vector<std::string> DataSetNames() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(DEMO_DATA_DIR))
    if (e.is_regular_file() && e.path().filename().string()[0] != '.')
      names.push_back(e.path().filename().string());
  return names;
}

std::string FileText(const std::filesystem::path& path) { return Slurp(path); }

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string WindowLeakCheckEnv() {
  // Without the list of suppressions used, which would add lines to the run's standard error.
  return "LSAN_OPTIONS='print_suppressions=0:suppressions=" +
         (std::filesystem::path(__FILE__).parent_path() / "lsan.supp").string() + "' LD_PRELOAD='" +
         PreloadedLibraries() + "' ";
}

std::string XvfbRun() { return XvfbRun(""); }

std::string XvfbRun(const std::string& serverArgs) {
  const long first = 100 + (static_cast<long>(getpid()) % 2000) * 4;
  return "xvfb-run -a -n " + std::to_string(first) + " " + serverArgs + " env " +
         WindowLeakCheckEnv();
}
