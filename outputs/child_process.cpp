// SPDX-License-Identifier: MIT
#include "outputs/child_process.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

bool ProgramOnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t pos = 0;
  while (pos <= dirs.size()) {
    std::size_t end = dirs.find(':', pos);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = (end > pos ? dirs.substr(pos, end - pos) : ".") + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    pos = end + 1;
  }
  return false;
}

pid_t StartChild(const std::vector<std::string>& args, const std::vector<ChildFd>& fds,
                 const std::vector<std::string>& setEnv) {
  // Everything the child needs is made before the fork: between fork and exec the child calls
  // only what is safe in a copy of a process that has other threads.
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> kept;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& s : setEnv) replaced = replaced || s.substr(0, s.find('=')) == name;
    if (!replaced) kept.push_back(entry);
  }
  for (const std::string& s : setEnv)
    if (s.find('=') != std::string::npos) kept.push_back(s);
  std::vector<char*> envp;
  envp.reserve(kept.size() + 1);
  for (const std::string& e : kept) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  // Everything this process has buffered is written once, by this process alone.
  std::fflush(nullptr);
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child != 0) return child;
  setpgid(0, 0);
  // The child never outlives the demo, however the demo ends (a SIGKILL included).
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
  // The demo ignores it for its own pipes; the child's program has its own ways.
  std::signal(SIGPIPE, SIG_DFL);
  // SIGXFSZ stays ignored, as the demo has it: a file-size limit fails the child's write, which it
  // reports, instead of killing it with nothing said.
  int highest = 2;
  for (const ChildFd& f : fds) {
    dup2(f.from >= 0 ? f.from : open("/dev/null", O_RDWR), f.fd);
    if (f.fd > highest) highest = f.fd;
  }
  for (int fd = highest + 1; fd < 256; ++fd) close(fd);
  execvpe(argv[0], argv.data(), envp.data());
  _exit(127);
}

bool AwaitChild(pid_t child, std::chrono::steady_clock::time_point deadline, int& status) {
  for (;;) {
    const pid_t got = waitpid(child, &status, WNOHANG);
    if (got == child) return true;
    if ((got < 0 && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) return false;
    usleep(5000);
  }
}

void KillChild(pid_t child) {
  if (child <= 0) return;
  kill(-child, SIGKILL);  // its own process group: whatever it started goes too
  kill(child, SIGKILL);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

int MessageLog(const char* name) { return memfd_create(name, MFD_CLOEXEC); }

std::string MessageLogText(int log, std::size_t limit) {
  if (log < 0) return {};
  std::string text(limit, '\0');
  const ssize_t n = pread(log, text.data(), text.size(), 0);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return text;
}
