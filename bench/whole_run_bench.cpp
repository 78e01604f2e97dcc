// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {
// Runs the demo headless with these extra arguments, silent (no sound card described) and with
// its output discarded; returns its exit code, or -1 when it did not exit normally.
int RunDemo(const std::vector<std::string>& extra) {
  std::vector<std::string> args = {DEMO_BINARY, "--headless", "--unpaced=free", "--data",
                                   DEMO_DATA_DIR};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "BLASTER=", 8) != 0 && std::strncmp(*e, "GUS=", 4) != 0)
      envp.push_back(*e);
  envp.push_back(nullptr);

  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, DEMO_BINARY, &io, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&io);
  if (failed) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The number of display events of a whole run, from one traced run.
long CountDisplayEvents() {
  const auto trace = std::filesystem::temp_directory_path() /
                     ("demo-bench-trace-" + std::to_string(getpid()) + ".txt");
  long events = -1;
  if (RunDemo({"--trace", trace.string()}) == 0) {
    std::ifstream in(trace);
    std::string line;
    events = 0;
    while (std::getline(in, line))
      if (line.rfind("scene ", 0) != 0 && line.rfind("exit ", 0) != 0) ++events;
  }
  std::filesystem::remove(trace);
  return events;
}

// The whole sequence of seven scenes on the generated data set, as fast as the machine draws
// it, without a trace. The figure is the best of range(0) runs: the machine's own speed, with as
// little as possible of what else it was doing at the time.
void BM_WholeRun(benchmark::State& state) {
  const long events = CountDisplayEvents();
  if (events <= 0) {
    state.SkipWithError("the traced run did not end with exit code 0");
    return;
  }
  for (auto _ : state) {
    double best = 0;
    for (int run = 0; run < state.range(0); ++run) {
      const auto start = std::chrono::steady_clock::now();
      const int code = RunDemo({});
      const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
      if (code != 0) {
        state.SkipWithError("a run did not end with exit code 0");
        return;
      }
      best = run == 0 ? wall.count() : std::min(best, wall.count());
    }
    state.SetIterationTime(best);
    state.counters["events"] = static_cast<double>(events);
    state.counters["wall_s"] = best;
    state.counters["events_per_s"] = static_cast<double>(events) / best;
  }
}
BENCHMARK(BM_WholeRun)->Arg(5)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}  // namespace
