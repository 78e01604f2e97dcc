// SPDX-License-Identifier: MIT
#include "player/scene_states.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "machine/display_events.hpp"

namespace {
// One kept scene start, in memory the look-ahead copy shares with the run.
struct Slot {
  std::atomic<int> ready;  // 1 while `event` and the state after it hold
  std::int64_t event;
};
static_assert(std::atomic<int>::is_always_lock_free);

// The shared slots: kSceneCount of (Slot + state bytes); mapped once by PrepareSceneStates.
std::uint8_t* slots = nullptr;
std::size_t stateBytes = 0;
std::size_t slotBytes = 0;
// The look-ahead copy while it runs, and the pipe it reports on (read end, non-blocking).
pid_t lookAhead = -1;
int reports = -1;
// Report text received but not yet a whole line.
std::string partial;
// In the look-ahead copy itself (the display's InLookAheadCopy): its report pipe's write end.
int reportTo = -1;

Slot& SlotOf(int scene) {
  return *reinterpret_cast<Slot*>(slots + static_cast<std::size_t>(scene - 1) * slotBytes);
}
std::uint8_t* StateOf(int scene) {
  return slots + static_cast<std::size_t>(scene - 1) * slotBytes + sizeof(Slot);
}

void Report(const std::string& line) {
  const char* p = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    const ssize_t n = write(reportTo, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) _exit(0);  // nobody listens any more
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

void Reap() {
  if (lookAhead > 0) {
    kill(lookAhead, SIGKILL);
    while (waitpid(lookAhead, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  lookAhead = -1;
  if (reports >= 0) close(reports);
  reports = -1;
  partial.clear();
}
}  // namespace

void PrepareSceneStates(std::size_t bytes) {
  if (slots) return;
  stateBytes = bytes;
  slotBytes = (sizeof(Slot) + bytes + 63) / 64 * 64;
  void* m = mmap(nullptr, slotBytes * kSceneCount, PROT_READ | PROT_WRITE,
                 MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return;  // no seeks by kept states: they compute from the run's start
  slots = static_cast<std::uint8_t*>(m);
  for (int s = 1; s <= kSceneCount; ++s) new (&SlotOf(s)) Slot{{0}, -1};
}

std::size_t SceneStateBytes() { return slots ? stateBytes : 0; }

void KeepSceneState(int scene, std::int64_t event, const void* state) {
  if (!slots || scene < 1 || scene > kSceneCount) return;
  Slot& slot = SlotOf(scene);
  slot.ready.store(0, std::memory_order_release);
  slot.event = event;
  std::memcpy(StateOf(scene), state, stateBytes);
  slot.ready.store(1, std::memory_order_release);
  if (InLookAheadCopy())
    Report("scene " + std::to_string(scene) + " " + std::to_string(event) + "\n");
}

const void* KeptSceneState(int scene, std::int64_t* event) {
  if (!slots || scene < 1 || scene > kSceneCount) return nullptr;
  const Slot& slot = SlotOf(scene);
  if (slot.ready.load(std::memory_order_acquire) != 1) return nullptr;
  if (event) *event = slot.event;
  return StateOf(scene);
}

int KeptSceneIn(std::int64_t after, std::int64_t upto) {
  int found = 0;
  std::int64_t at = -1;
  for (int s = 1; s <= kSceneCount; ++s) {
    std::int64_t e = -1;
    if (KeptSceneState(s, &e) && e > after && e <= upto && e >= at) {
      found = s;
      at = e;
    }
  }
  return found;
}

bool StartLookAhead() {
  if (InLookAheadCopy() || !slots) return false;
  Reap();
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    BecomeLookAheadCopy();
    reportTo = fds[1];
    // A copy outlives nothing: a signal meant for the run ends it at once.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    return true;
  }
  close(fds[1]);
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  lookAhead = pid;
  reports = fds[0];
  return true;
}

void PollLookAhead(RunLayout& layout, std::int64_t from) {
  if (reports < 0) return;
  char buffer[512];
  bool ended = false;
  for (;;) {
    const ssize_t n = read(reports, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    ended = n == 0;  // the copy has ended
    if (n <= 0) break;
    partial.append(buffer, static_cast<std::size_t>(n));
  }
  for (std::size_t nl; (nl = partial.find('\n')) != std::string::npos; partial.erase(0, nl + 1)) {
    const std::string line = partial.substr(0, nl);
    int scene = 0, phase = 0;
    long long event = 0;
    if (std::sscanf(line.c_str(), "scene %d %lld", &scene, &event) == 2 && scene >= 1 &&
        scene <= kSceneCount && event >= from) {
      layout.sceneStart[scene - 1] = event;
    } else if (std::sscanf(line.c_str(), "phase %d %d %lld", &scene, &phase, &event) == 3 &&
               scene >= 1 && scene <= kSceneCount && phase >= 0 && phase < kMaxPhases &&
               event >= from) {
      layout.phaseStart[static_cast<std::size_t>(scene - 1)][static_cast<std::size_t>(phase)] =
          event;
    } else if (std::sscanf(line.c_str(), "events %lld", &event) == 1) {
      layout.events = event;
    }
  }
  if (ended) Reap();
}

void ForgetAfter(std::int64_t k) {
  Reap();
  if (!slots) return;
  for (int s = 1; s <= kSceneCount; ++s) {
    Slot& slot = SlotOf(s);
    if (slot.ready.load(std::memory_order_acquire) == 1 && slot.event > k)
      slot.ready.store(0, std::memory_order_release);
  }
}

void StopLookAhead() { Reap(); }

void ReportPhaseStart(int scene, int phase, std::int64_t event) {
  if (!InLookAheadCopy() || reportTo < 0) return;
  Report("phase " + std::to_string(scene) + " " + std::to_string(phase) + " " +
         std::to_string(event) + "\n");
}

void EndLookAhead(std::int64_t events) {
  Report("events " + std::to_string(events) + "\n");
  _exit(0);
}
