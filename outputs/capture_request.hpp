// SPDX-License-Identifier: MIT
#pragma once
// What the run asks of the capture (--record), told once at start-up and read by every part of
// the capture.
#include <chrono>
#include <cstdint>
#include <string>

// What --record writes: a video file through ffmpeg, or a directory of pictures and a WAV file.
enum class RecordKind { kNone, kVideo, kPictures };
RecordKind RecordKindOf(const std::string& path);

// What the run asks of the capture; told once at start-up.
struct CaptureRequest {
  std::string path;              // --record FILE or DIR/
  std::string quality = "high";  // high, lossless or small
  std::int64_t from = 0;         // the range of display events captured
  std::int64_t to = -1;          // -1: to the end
  // Nothing else is written (no trace, timing file, frame dumps, WAV file or screenshots): once
  // the range has ended the rest of the run has nothing to give, and the run ends there.
  bool onlyOutput = false;
  // The run's start as it was asked for, which the runs of a capture's segments repeat.
  int startScene = 0;
  std::int64_t startEvent = -1;
};

void SetCaptureRequest(const CaptureRequest& request);

// The capture is cut short: the program ends before every event of the range was captured, asked
// to end (an interrupt) or through a failure (CutCapture, on the way out). What it waits for
// then gives up within the second from CaptureCutTime that the program has to end, and what was
// encoded is kept under a name of its own, never the final one.
void CutCapture();
bool CaptureCut();
std::chrono::steady_clock::time_point CaptureCutTime();
// What the run asked for (an empty path before SetCaptureRequest).
const CaptureRequest& RequestedCapture();
