// SPDX-License-Identifier: MIT
#include "outputs/buffered_output.hpp"

#include <cerrno>

#include "base/lifecycle.hpp"

namespace {
// A threshold, not a cap: 4000 bytes waiting plus 200 added go out as one write of 4200.
constexpr std::size_t kFlushBytes = 4096;

void Failed(BufferedOutput& out) {
  // The file and the pending text are settled first, since OutputFailed may end the run.
  AbandonOutput(out.file, true);
  out.pending.clear();
  OutputFailed(out.file, out.what);
}

void Flush(BufferedOutput& out) {
  if (!OutputOpen(out.file) || out.pending.empty()) return;
  const bool ok = WriteOutput(out.file, out.pending.data(), out.pending.size());
  out.pending.clear();
  if (!ok) Failed(out);
}
}  // namespace

bool OpenBuffered(BufferedOutput& out, const std::string& path) {
  out.pending.clear();
  if (OpenOutput(out.file, path)) return true;
  errno = out.file.error;
  return false;
}

bool BufferedOpen(const BufferedOutput& out) { return OutputOpen(out.file); }

void AddText(BufferedOutput& out, const char* text, std::size_t length) {
  if (!OutputOpen(out.file)) return;
  out.pending.append(text, length);
  if (out.pending.size() >= kFlushBytes) Flush(out);
}

void CommitBuffered(BufferedOutput& out) {
  if (!OutputOpen(out.file)) return;
  Flush(out);
  // Flush may have gone through Failed, so the output is tested again before the commit.
  if (OutputOpen(out.file) && !CommitOutput(out.file)) Failed(out);
}
