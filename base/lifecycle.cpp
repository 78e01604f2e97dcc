// SPDX-License-Identifier: MIT
#include "base/lifecycle.hpp"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/program_name.hpp"

namespace {
// The shut-down hooks, in the order the parts registered them.
std::vector<void (*)()>& Hooks() {
  static std::vector<void (*)()> hooks;
  return hooks;
}
// Set by RequestQuit (window close, signal handler); read by CheckQuitRequest.
std::atomic<bool> quitRequested{false};
// When it was first set (the monotonic clock, in nanoseconds): the end has to come soon after.
std::atomic<std::int64_t> quitRequestedAtNs{0};
// Set once EndProgram has started; nothing can end the program a second time after it.
bool ending = false;
// What the program ends with: set by EndProgram, replaced by a close failure of a run that was
// ending with code 0.
int endCode = 0;
// EndProgram was called with success and without a request to end (EndingComplete).
bool endedComplete = false;
MessageStream endStream = MessageStream::kNone;
std::string endText;
// Set by SetExitHandler (fuzz harnesses only): takes the end of the program instead of exit.
ExitHandler exitHandler = nullptr;
// Lines for standard error after the end message; added by AddEndingNote.
std::string endingNotes;
// Set in a forked look-ahead copy: how it ends instead.
void (*copyEnd)(int) = nullptr;

// Writes all of `text` to `to` and flushes it; false when any of it could not be written.
bool WriteAll(std::FILE* to, const std::string& text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), to) == text.size();
  return std::fflush(to) == 0 && written;
}

// The text of a success (--help, --version, --sound-config) is the program's output: written
// before the hooks, so that a failed write is the output failure it is, and every output (the
// trace's exit line) ends with that code.
void WriteSuccessText() {
  if (endCode != 0 || endStream != MessageStream::kOut || endText.empty()) return;
  errno = 0;
  const bool written = WriteAll(stdout, endText);
  const int err = errno ? errno : EIO;
  endStream = MessageStream::kNone;
  endText.clear();
  if (written) return;
  endCode = ExitStatus(ExitCode::kOutputFailure);
  endStream = MessageStream::kErr;
  endText = MessageLead() + "cannot write standard output: " + std::strerror(err) + "\n";
}

void WriteMessage() {
  if (!endText.empty() && endStream != MessageStream::kNone) {
    std::FILE* to = endStream == MessageStream::kOut ? stdout : stderr;
    std::fwrite(endText.data(), 1, endText.size(), to);
    // The message first, then the way out of it, also when both go to a terminal.
    std::fflush(to);
  }
  std::fwrite(endingNotes.data(), 1, endingNotes.size(), stderr);
}
}  // namespace

void AddShutdownHook(void (*hook)()) {
  auto& hooks = Hooks();
  if (std::find(hooks.begin(), hooks.end(), hook) == hooks.end()) hooks.push_back(hook);
}

void AddEndingNote(const std::string& text) { endingNotes += text; }

void EndForkedCopyWith(void (*end)(int code)) { copyEnd = end; }

void SetExitHandler(ExitHandler handler) { exitHandler = handler; }

void EndProgram(ExitCode code, MessageStream stream, const std::string& text) {
  if (copyEnd) copyEnd(static_cast<int>(code));
  if (ending) {
    // Only a hook could get here, and hooks report through ReportCloseFailure instead; should
    // one do it anyway, it must not run the hooks again.
    std::fflush(nullptr);
    std::_Exit(ExitStatus(code));
  }
  ending = true;
  endCode = ExitStatus(code);
  endedComplete = code == ExitCode::kSuccess && !quitRequested;
  endStream = stream;
  endText = text;
  if (!exitHandler) WriteSuccessText();
  const auto& hooks = Hooks();
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) (*it)();
  if (exitHandler) {
    const int finalCode = endCode;
    const std::string finalText = endText;
    ending = false;
    endCode = 0;
    endedComplete = false;
    endStream = MessageStream::kNone;
    endText.clear();
    quitRequested = false;
    endingNotes.clear();
    exitHandler(finalCode, finalText);
  }
  WriteMessage();
  std::fflush(nullptr);
  std::exit(endCode);
}

void ReportCloseFailure(ExitCode code, MessageStream stream, const std::string& text) {
  if (endCode != 0) return;
  endCode = ExitStatus(code);
  endStream = stream;
  endText = text;
}

int EndingCode() { return endCode; }

bool ProgramEnding() { return ending; }

bool EndingComplete() { return ending && endedComplete; }

void RequestQuit() {
  // From a signal handler too: clock_gettime is safe there.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (!quitRequested)
    quitRequestedAtNs = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  quitRequested = true;
}

std::chrono::steady_clock::time_point QuitRequestTime() {
  return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(quitRequestedAtNs.load()));
}

bool QuitRequested() { return quitRequested; }

void CheckQuitRequest() {
  if (quitRequested && !ending) EndProgram(ExitCode::kSuccess);
}
