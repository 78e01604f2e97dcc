#pragma once
// Child processes of the run (the capture's encoder, the counting run of the progress bar).
#include <sys/types.h>

#include <string>
#include <vector>

// One of the child's descriptors: `fd` in the child is `from` of this process, or /dev/null
// when `from` is -1.
struct ChildFd {
  int fd;
  int from;
};

// True when `program` is an executable file in one of the PATH directories.
bool ProgramOnPath(const char* program);

// Starts `args[0]` (looked up on PATH unless it holds a '/') with `args`, in a process group of
// its own, so that an interrupt at the terminal reaches only the demo, which then ends the child
// itself; the child is killed when the demo ends without ending it. The child has the descriptors of `fds`, set in that order, and the standard ones not
// named there; every other descriptor up to 255 above the highest named is closed. Returns the
// child's process id, or -1 when it could not be started.
pid_t StartChild(const std::vector<std::string>& args, const std::vector<ChildFd>& fds);
