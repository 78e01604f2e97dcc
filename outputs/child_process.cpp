#include "outputs/child_process.hpp"

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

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

pid_t StartChild(const std::vector<std::string>& args, const std::vector<ChildFd>& fds) {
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
  int highest = 2;
  for (const ChildFd& f : fds) {
    dup2(f.from >= 0 ? f.from : open("/dev/null", O_WRONLY), f.fd);
    if (f.fd > highest) highest = f.fd;
  }
  for (int fd = highest + 1; fd < 256; ++fd) close(fd);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}
