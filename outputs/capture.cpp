// SPDX-License-Identifier: MIT
#include "outputs/capture.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/build_features.hpp"
#include "base/lifecycle.hpp"
#include "machine/audio_output.hpp"
#include "machine/display_events.hpp"
#include "outputs/capture_encoder.hpp"
#include "outputs/capture_progress.hpp"
#include "outputs/capture_segments.hpp"
#include "outputs/output_file.hpp"
#include "outputs/picture_queue.hpp"
#include "outputs/wav_writer.hpp"
#include "base/program_name.hpp"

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
// The music, once the sound opens it: its start event, and whether it is still due.
bool musicOpened = false;
std::int64_t musicStartEvent = 0;
bool musicTaking = false;

const std::string& Path() { return RequestedCapture().path; }

// The capture takes the music event by event: the frames of display event `k` (from the music's
// start on the 70 Hz clock) into `bytes`, empty when no music plays; the buffer's memory is kept
// from one event to the next.
void TakeEventMusic(std::int64_t k, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  if (!musicTaking || k < musicStartEvent) return;
  const auto rate = static_cast<unsigned>(AudioOutputFormat().rate);
  const std::uint64_t frames =
      FramesForEvents(k + 1 - musicStartEvent, rate) - FramesForEvents(k - musicStartEvent, rate);
  bytes.resize(frames * FrameBytes(AudioOutputFormat()));
  TakeMusic(bytes.data(), frames);
}

void MusicOpens(const PcmFormat&) { musicOpened = true; }
void MusicStarts(std::int64_t event) {
  musicStartEvent = event;
  musicTaking = true;
}
void MusicStops() { musicTaking = false; }
void MusicCloses() {}
// The capture as the audio output's taker.
const AudioTaker musicTaker{MusicOpens, MusicStarts, MusicStops, MusicCloses};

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
  withMusic = musicOpened;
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

bool Recorded(std::int64_t k) {
  const CaptureRequest& r = RequestedCapture();
  return FromRunStart(k) && k >= r.from && (r.to < 0 || k <= r.to);
}

void CaptureEvent(const DisplayEvent& e) {
  // The music goes on through every event, captured or not, so it stays in the run's timeline.
  TakeEventMusic(e.index, eventMusic);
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
  // When nothing else is written, the run ends with the range (a capture in segments runs the
  // program again for each of them).
  if (k == RequestedCapture().to && RequestedCapture().onlyOutput) EndProgram(ExitCode::kSuccess);
}

void FinishOnExit() {
  StopProgressCounter();
  // A run that ended before its first display event (--sound-config, an early failure) has
  // nothing a capture could have held.
  if (!started && DisplayEventCount() == 0) return;
  if (!started) {
    ReportCloseFailure(
        ExitCode::kOutputFailure, MessageStream::kErr,
        MessageLead() + "nothing was recorded: no display event in the capture range\n");
    return;
  }
  if (!inSegments) ShowProgress(lastRecorded, recorded, true);
  // Every event of the range was captured when its last one came, or when the run came to its
  // end by itself; a run that ends otherwise (an interrupt, a failure) cuts the video short, and
  // it never takes the final name.
  const bool whole = lastRecorded == RequestedCapture().to || EndingComplete();
  if (!whole) CutCapture();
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
      FinishSegments(lastRecorded, whole);
    else
      FinishEncoder(lastRecorded, whole);
  }
}

// The scene starts with the next display event.
void CaptureSceneStart(int number, const char*) { NoteProgressScene(number, DisplayEventCount()); }

// The pictures of the range, but for a capture in segments: their own runs draw them, and this
// run, which takes only the music, may leave its frames undrawn (as a segment's run leaves those
// before its range).
bool CaptureWatches(std::int64_t k) { return Recorded(k) && !inSegments; }

// The capture's place among the consumers of the display events.
const EventConsumer captureConsumer{CaptureEvent, nullptr, CaptureSceneStart, CaptureWatches};
}  // namespace

void StartCapture(const CaptureRequest& r) {
  SetCaptureRequest(r);
  AddShutdownHook(FinishOnExit);
  AddEventConsumer(captureConsumer);
  LeaveHeadlessPicturesToOutputs();
  SetAudioTaker(&musicTaker);
}
