// SPDX-License-Identifier: MIT
#pragma once
// Child processes of the run (the capture's encoders and the segments of a video capture, the
// counting run of the progress bar).
#include <sys/types.h>

#include <chrono>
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
// itself; the child is killed when the demo ends without ending it. The child has the
// descriptors of `fds`, set in that order, and the standard ones not named there; every other
// descriptor up to 255 above the highest named is closed. Its environment is this process's,
// with each "NAME=VALUE" of `setEnv` set and each "NAME" of it (no '=') removed. Returns the
// child's process id, or -1 when it could not be started.
pid_t StartChild(const std::vector<std::string>& args, const std::vector<ChildFd>& fds,
                 const std::vector<std::string>& setEnv = {});

// Waits for `child` until `deadline`; true, with its `status`, when it has ended (and is reaped).
bool AwaitChild(pid_t child, std::chrono::steady_clock::time_point deadline, int& status);
// Kills `child` and whatever it started in its process group, and reaps it.
void KillChild(pid_t child);

// A descriptor in memory that a child writes its messages into (-1 when none could be made).
int MessageLog(const char* name);
// The first `limit` bytes a child wrote into its message log.
std::string MessageLogText(int log, std::size_t limit = 4096);
