// SPDX-License-Identifier: MIT
#include "outputs/capture_request.hpp"

#include <cstring>

namespace {
// What the run asked for; set once at start-up by SetCaptureRequest (StartCapture).
CaptureRequest request;
}  // namespace

void SetCaptureRequest(const CaptureRequest& r) { request = r; }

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
