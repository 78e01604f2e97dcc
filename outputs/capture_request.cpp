// SPDX-License-Identifier: MIT
#include "outputs/capture_request.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

#include "base/lifecycle.hpp"

namespace {
// What the run asked for; set once at start-up by SetCaptureRequest (StartCapture).
CaptureRequest request;
// When the capture's shut-down cut it short (CutCapture); unset while it has not.
std::optional<std::chrono::steady_clock::time_point> cutAt;
}  // namespace

void SetCaptureRequest(const CaptureRequest& r) { request = r; }

void CutCapture() {
  if (!cutAt) cutAt = std::chrono::steady_clock::now();
}

bool CaptureCut() { return QuitRequested() || cutAt; }

std::chrono::steady_clock::time_point CaptureCutTime() {
  if (!QuitRequested()) return cutAt.value_or(std::chrono::steady_clock::time_point{});
  return cutAt ? std::min(*cutAt, QuitRequestTime()) : QuitRequestTime();
}

const CaptureRequest& RequestedCapture() { return request; }

RecordKind RecordKindOf(const std::string& path) {
  auto endsWith = [&](const char* tail) {
    const std::size_t n = std::strlen(tail);
    return path.size() > n && path.compare(path.size() - n, n, tail) == 0;
  };
  if (!path.empty() && path.back() == '/') return RecordKind::kPictures;
  if (endsWith(".mp4") || endsWith(".mkv") || endsWith(".webm")) return RecordKind::kVideo;
  return RecordKind::kNone;
}
