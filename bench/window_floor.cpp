// SPDX-License-Identifier: MIT
// What a window's frame loop costs on this machine at the least, whatever it shows: a loop that
// sleeps to a 70 Hz clock and does nothing else; the same loop writing a picture's worth of
// memory after each wake-up (the 1.8 MB of lines a 1280 x 960 frame needs when every distinct line
// is kept once, the 2.9 MB the window writes, the 4.9 MB of the whole picture); and one send to a
// process asleep on a Unix socket, as every frame sends its rows to the display server, beside
// the same send through a pipe. Each is a share of one core, or microseconds of CPU per send.
// usage: window_floor [SECONDS]   (each measure runs that long; default 8)
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr long kFramePeriodNs = 1000000000L / 70;

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Sleeps to the next tick of a 70 Hz clock that started at `clock`.
void SleepToNextFrame(timespec& clock) {
  clock.tv_nsec += kFramePeriodNs;
  if (clock.tv_nsec >= 1000000000L) {
    clock.tv_nsec -= 1000000000L;
    ++clock.tv_sec;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &clock, nullptr) == EINTR) {
  }
}

// The share of one core a 70 Hz loop takes that writes `bytes` of memory after each wake-up.
double LoopShare(int seconds, std::size_t bytes) {
  std::vector<unsigned char> picture(bytes + 1);
  timespec clock{};
  clock_gettime(CLOCK_MONOTONIC, &clock);
  const double start = ProcessCpuSeconds();
  for (int frame = 0; frame < seconds * 70; ++frame) {
    SleepToNextFrame(clock);
    if (bytes > 0) std::memset(picture.data(), frame & 0xFF, bytes);
  }
  // Read a byte back so the writes cannot be left out.
  volatile unsigned char last = picture[bytes / 2];
  (void)last;
  return (ProcessCpuSeconds() - start) / seconds * 100;
}

// Microseconds of CPU one send of `bytes` takes, 70 times a second, to a reader that sleeps in
// poll between them: through a Unix stream socket, or a pipe. -1 when the pair cannot be made.
double SendMicroseconds(int seconds, std::size_t bytes, bool socket) {
  int ends[2];
  if (socket ? socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0 : pipe(ends) != 0) return -1;
  const int writeEnd = socket ? ends[0] : ends[1];
  const int readEnd = socket ? ends[1] : ends[0];
  const pid_t reader = fork();
  if (reader < 0) {
    close(writeEnd);
    close(readEnd);
    return -1;
  }
  if (reader == 0) {
    close(writeEnd);
    std::vector<char> sink(1 << 20);
    for (;;) {
      pollfd wait{readEnd, POLLIN, 0};
      poll(&wait, 1, -1);
      if (read(readEnd, sink.data(), sink.size()) <= 0) _exit(0);
    }
  }
  close(readEnd);
  std::vector<char> message(bytes, 1);
  timespec clock{};
  clock_gettime(CLOCK_MONOTONIC, &clock);
  double spent = 0;
  int sends = 0;
  for (int frame = 0; frame < seconds * 70; ++frame) {
    SleepToNextFrame(clock);
    const double before = ThreadCpuSeconds();
    if (write(writeEnd, message.data(), bytes) != static_cast<ssize_t>(bytes)) break;
    spent += ThreadCpuSeconds() - before;
    ++sends;
  }
  close(writeEnd);
  waitpid(reader, nullptr, 0);
  return sends > 0 ? spent / sends * 1e6 : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 8;
  if (seconds < 1) {
    std::fprintf(stderr, "usage: window_floor [SECONDS]\n");
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  const double idle = LoopShare(seconds, 0);
  std::printf("floor: a 70 Hz loop that only sleeps: %.2f%% of one core\n", idle);
  for (const double megabytes : {1.8, 2.9, 4.9}) {
    const double share = LoopShare(seconds, static_cast<std::size_t>(megabytes * 1024 * 1024));
    std::printf("floor: the same, writing %.1f MB after each wake-up: %.2f%% (%+.2f points)\n",
                megabytes, share, share - idle);
  }
  const double socketSend = SendMicroseconds(seconds, 7 * 1024, true);
  const double pipeSend = SendMicroseconds(seconds, 7 * 1024, false);
  if (socketSend < 0 || pipeSend < 0) {
    std::fprintf(
        stderr, "window_floor: the sends could not be measured (no socket pair, pipe or reader)\n");
    return 1;
  }
  std::printf(
      "floor: one 7 KB send a frame to a reader asleep on a Unix socket: %.1f us (%.2f%% of one "
      "core); "
      "through a pipe: %.1f us\n",
      socketSend, socketSend * 70 / 1e4, pipeSend);
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
