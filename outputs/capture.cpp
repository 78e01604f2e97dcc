// SPDX-License-Identifier: MIT
#include "outputs/capture.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "control/build_features.hpp"
#include "control/lifecycle.hpp"
#include "control/options.hpp"
#include "control/seek.hpp"
#include "machine/audio_output.hpp"
#include "machine/display_events.hpp"
#include "machine/keyboard.hpp"
#include "outputs/capture_encoder.hpp"
#include "outputs/capture_progress.hpp"
#include "outputs/capture_segments.hpp"
#include "outputs/output_file.hpp"
#include "outputs/picture_queue.hpp"
#include "outputs/wav_writer.hpp"

namespace {
// The capture's state, all written on the main thread by CaptureEvent (Start at the first event
// in range) and completed by the shut-down hook FinishOnExit.
bool started = false;                 // the first event in range has come
RecordKind kind = RecordKind::kNone;  // video or pictures, from the path
WavWriter wav;                        // the music of a picture capture
bool withMusic = false;               // a card is described, so the music is captured too
bool inSegments = false;    // a video longer than one segment, encoded in segments side by side
std::int64_t recorded = 0;  // events captured so far
std::int64_t lastRecorded = -1;        // the last of them
std::vector<std::uint8_t> eventMusic;  // the music of the event at hand, its memory kept

const std::string& Path() { return Options().recordPath; }

// The music of a picture capture cannot be written: it ends the run (or, on the way out, turns a
// success into a failure); the file states what it holds and keeps its temporary name.
void MusicFailed() {
  FinishWav(wav);
  OutputFailed(wav.out, "the WAV file");
}

// The directory was made at start-up.
void StartPictures() {
  if (withMusic && !OpenWav(wav, Path() + "music.wav", AudioOutputFormat())) {
    if (!wav.out.opened) OutputCannotStart(wav.out, "the WAV file");
    MusicFailed();
  }
}

void Start(std::int64_t first) {
  started = true;
  kind = RecordKindOf(Path());
  withMusic = CapturingMusic();
  // A build without video capture refuses --record FILE at the start: only pictures come here.
  if constexpr (kBuildHasVideoCapture) {
    if (kind == RecordKind::kVideo) {
      inSegments = !CaptureFitsOneSegment(first);
      if (inSegments)
        StartSegments(first, withMusic, AudioOutputFormat());
      else
        StartEncoder(withMusic, AudioOutputFormat());
    }
  }
  if (kind == RecordKind::kPictures) StartPictures();
  StartProgress();
}

// An event's music follows its picture into the capture, once the picture is written.
void AppendMusic(const std::vector<std::uint8_t>& music) {
  if (withMusic && !AppendWav(wav, music.data(),
                              static_cast<std::uint32_t>(music.size() / FrameBytes(wav.format))))
    MusicFailed();
}

void CapturePictures(const DisplayEvent& e, const std::vector<std::uint8_t>& music) {
  char name[32];
  std::snprintf(name, sizeof name, "%06lld.png", static_cast<long long>(e.index));
  QueuePicture(Path() + name, e.screen, e.palette, music, AppendMusic);
}

// A capture is the run's only output when nothing else is written (no trace, timing file, frame
// dumps or screenshots): once its range has ended, the rest of the run has nothing to give, and
// the run ends there (a capture in segments runs the program again for each of them).
bool CaptureIsTheOnlyOutput() {
  const PlatformOptions& o = Options();
  return o.tracePath.empty() && o.timingPath.empty() && o.dumpDir.empty() && o.wavPath.empty() &&
         std::none_of(o.input.begin(), o.input.end(),
                      [](const ScriptedKey& key) { return key.code == kF12Press; });
}

bool Recorded(std::int64_t k) {
  const PlatformOptions& o = Options();
  return FromStart(k) && k >= o.recordFrom && (o.recordTo < 0 || k <= o.recordTo);
}

void CaptureEvent(const DisplayEvent& e) {
  // The music goes on through every event, captured or not, so it stays in the run's timeline.
  CaptureEventMusic(e.index, eventMusic);
  const std::vector<std::uint8_t>& music = eventMusic;
  const std::int64_t k = e.index;
  if (!Recorded(k)) return;
  if (!started) Start(k);
  ++recorded;
  lastRecorded = k;
  if (kind == RecordKind::kPictures) CapturePictures(e, music);
  if constexpr (kBuildHasVideoCapture) {
    if (kind == RecordKind::kVideo && inSegments)
      SegmentEvent(k, music);  // it shows the bar itself
    else if (kind == RecordKind::kVideo)
      EncodeEvent(e.screen, e.palette, music);
  }
  if (!inSegments) ShowProgress(k, recorded, false);
  if (k == Options().recordTo && CaptureIsTheOnlyOutput()) EndProgram(ExitCode::kSuccess);
}

void FinishOnExit() {
  StopProgressCounter();
  // A run that ended before its first display event (--sound-config, an early failure) has
  // nothing a capture could have held.
  if (!started && DisplayEventCount() == 0) return;
  if (!started) {
    ReportCloseFailure(ExitCode::kOutputFailure, MessageStream::kErr,
                       "demo: nothing was recorded: no display event in the capture range\n");
    return;
  }
  if (!inSegments) ShowProgress(lastRecorded, recorded, true);
  if (kind == RecordKind::kPictures) {
    OutputFile failed;
    if (!WriteQueuedPictures(failed))
      ReportCloseFailure(ExitCode::kOutputFailure, MessageStream::kErr,
                         OutputFailureText(failed, "frame"));
    if (withMusic && !FinishWav(wav)) MusicFailed();
    return;
  }
  if constexpr (kBuildHasVideoCapture) {
    if (inSegments)
      FinishSegments(lastRecorded);
    else
      FinishEncoder(lastRecorded);
  }
}

// The scene starts with the next display event.
void CaptureSceneStart(int number, const char*) { NoteProgressScene(number, DisplayEventCount()); }

// The capture's place among the consumers of the display events.
const EventConsumer captureConsumer{CaptureEvent, nullptr, CaptureSceneStart, Recorded};
}  // namespace

void StartCapture() {
  if (Options().recordPath.empty()) return;
  AddShutdownHook(FinishOnExit);
  AddEventConsumer(captureConsumer);
}
