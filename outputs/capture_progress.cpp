// SPDX-License-Identifier: MIT
#include "outputs/capture_progress.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "base/build_features.hpp"
#include "machine/display_events.hpp"
#include "outputs/capture_request.hpp"
#include "outputs/child_process.hpp"
#include "outputs/same_run.hpp"

namespace {
using Clock = std::chrono::steady_clock;
// The bar's state, written on the main thread by the capture.
bool progress = false;          // standard error is a terminal
Clock::time_point began;        // when the capture started
pid_t counter = -1;             // the counting run
int counterPipe = -1;           // its trace
std::string counterText;        // the trace read so far
std::int64_t totalEvents = -1;  // the run's length once the counting run has ended
std::int64_t sceneStart[8] = {-1, -1, -1, -1,
                              -1, -1, -1, -1};  // scene N's first event, -1 before it

// The scene that shows event `k`.
int SceneAt(std::int64_t k) {
  int scene = 0;
  for (int n = 1; n < 8; ++n)
    if (sceneStart[n] >= 0 && sceneStart[n] <= k) scene = n;
  return scene;
}

// A second run of the same input, with no outputs, tells the bar the run's length.
void StartCounter() {
  // A build that starts no process shows the bar without the run's length.
  if constexpr (kBuildHasVideoCapture) {
    int out[2];
    if (pipe(out) != 0) return;
    std::vector<std::string> args = SameRunArguments();
    args.insert(args.end(), {"--trace", "/dev/stdout"});
    counter = StartChild(args, {{1, out[1]}, {2, -1}});
    close(out[1]);
    counterPipe = out[0];
    fcntl(counterPipe, F_SETFL, O_NONBLOCK);
  }
}

void ReadCounter() {
  if (counterPipe < 0) return;
  char buffer[4096];
  ssize_t n;
  while ((n = read(counterPipe, buffer, sizeof buffer)) > 0)
    counterText.append(buffer, static_cast<std::size_t>(n));
  if (counterText.find("\nexit ") == std::string::npos) return;
  std::int64_t events = 0;
  std::size_t pos = 0;
  while (pos < counterText.size()) {
    if (counterText[pos] >= '0' && counterText[pos] <= '9') ++events;
    pos = counterText.find('\n', pos);
    if (pos == std::string::npos) break;
    ++pos;
  }
  totalEvents = events;
  close(counterPipe);
  counterPipe = -1;
}

std::string Minutes(double seconds) {
  char text[48];
  const long s = std::lround(seconds);
  std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}
}  // namespace

void StartProgress() {
  began = Clock::now();
  progress = isatty(2) != 0;
  if (progress) StartCounter();
}

void NoteProgressScene(int number, std::int64_t event) {
  if (number >= 1 && number < 8) sceneStart[number] = event;
}

bool ProgressShown() { return progress; }

namespace {
// The bar: `done` of the range (0 to 1), or below 0 when the range's length is not known yet,
// then only the count of events `recorded`.
void DrawBar(int scene, double done, std::int64_t recorded, bool last) {
  const double elapsed = std::chrono::duration<double>(Clock::now() - began).count();
  std::string line = "\rrecording: scene " + std::to_string(scene);
  if (done > 0) {
    const int bar = static_cast<int>(done * 30);
    line += " [" + std::string(bar, '#') + std::string(30 - bar, '.') + "] " +
            std::to_string(static_cast<int>(done * 100)) + "%  " + Minutes(elapsed) + " elapsed, " +
            Minutes(elapsed / done - elapsed) + " left ";
  } else {
    line += "  " + std::to_string(recorded) + " frames, " + Minutes(elapsed) + " elapsed ";
  }
  std::fputs(line.c_str(), stderr);
  if (last) std::fputs("\n", stderr);
  std::fflush(stderr);
}
}  // namespace

void ShowProgress(std::int64_t k, std::int64_t recorded, bool last) {
  if (!progress || (!last && k % 7 != 0)) return;
  ReadCounter();
  const std::int64_t from = std::max(RequestedCapture().from, RunStart());
  std::int64_t to = totalEvents - 1;
  if (RequestedCapture().to >= 0 && (to < 0 || RequestedCapture().to < to))
    to = RequestedCapture().to;
  if (last) to = k;  // the run has ended: whatever was left of the range never came
  const bool known = to >= from && k <= to;
  DrawBar(SceneAt(k),
          known ? static_cast<double>(k - from + 1) / static_cast<double>(to - from + 1) : -1,
          recorded, last);
}

void ShowEncodingProgress(std::int64_t encoded, std::int64_t total, std::int64_t next, bool last) {
  if (!progress) return;
  DrawBar(SceneAt(next), total > 0 ? static_cast<double>(encoded) / static_cast<double>(total) : -1,
          encoded, last);
}

void StopProgressCounter() {
  if (counter <= 0) return;
  kill(counter, SIGTERM);
  waitpid(counter, nullptr, 0);
  counter = -1;
}
