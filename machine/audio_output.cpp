// SPDX-License-Identifier: MIT
#include "machine/audio_output.hpp"

#include <algorithm>
#include <atomic>

#include "machine/audio_device.hpp"
#include "machine/display_events.hpp"
#include "base/lifecycle.hpp"
#include "machine/machine_settings.hpp"
#include "machine/pacing.hpp"
#include "machine/render_ahead.hpp"

namespace {
// The output opened by OpenAudioOutput, kSilent while none is open.
AudioSink openSink = AudioSink::kSilent;
// The open output's format.
PcmFormat format;
// Where blocks come from while the output takes them; set by StartAudioOutput, read by the
// audio thread while the device plays (written only while it is paused).
AudioSource source = nullptr;
// Frames handed out since the output was opened; the audio thread adds to it.
std::atomic<std::uint64_t> delivered{0};
// The output that takes the music instead of a device (the WAV file, the capture); registered
// at start-up by SetAudioTaker, null when none does.
const AudioTaker* taker = nullptr;
// Set by HoldDeviceMusic: the device waits from StartAudioOutput for ReleaseHeldAudio.
bool holdAtStart = false;
// True while the device waits for a seeking run to reach its start; the music's start event.
bool held = false;
std::int64_t deviceStartEvent = 0;

// The device's place in the music (frames from its start): moved by the device's thread as it
// plays, set by PlayAudioOutputAt while the device is paused. The volume in percent.
std::atomic<std::uint64_t> playFrame{0};
std::atomic<int> gain{100};

// The device's pull: the music rendered ahead, from the device's place in it.
void Pull(std::uint8_t* out, std::size_t frames) {
  const std::uint64_t at = playFrame.load();
  CopyRendered(at, out, frames, format.bits, gain.load());
  playFrame = at + frames;
  delivered = at + frames;
}

// A device without a thread of its own renders ahead of its clock; while the run is computed
// without being shown, the music is rendered along with it.
void KeepDeviceUp(const DisplayEvent&) {
  if (openSink != AudioSink::kDevice) return;
  FeedAudioDevice();
  RenderAheadOf(
      FramesForEvents(DisplayEventCount() - deviceStartEvent, static_cast<unsigned>(format.rate)));
}

// A scene starts: the device's music there is kept for a seek back to it (the player keeps the
// run's state at each scene start).
void MarkSceneStart(int, const char*) {
  if (openSink == AudioSink::kDevice)
    MarkRendered(FramesForEvents(DisplayEventCount() - deviceStartEvent,
                                 static_cast<unsigned>(format.rate)));
}

// The device's place among the consumers of the display events.
const EventConsumer deviceConsumer{KeepDeviceUp, nullptr, MarkSceneStart, WatchesNoEvent};
}  // namespace

void SetAudioTaker(const AudioTaker* t) { taker = t; }

AudioSink ChosenAudioSink() {
  if (taker) return AudioSink::kTaken;
  return CurrentMachineSettings().audioDevice ? AudioSink::kDevice : AudioSink::kSilent;
}

void TakeMusic(std::uint8_t* out, std::size_t frames) {
  if (frames == 0) return;
  source(out, frames);
  delivered += frames;
}

std::uint64_t FramesForEvents(std::int64_t events, unsigned rate) {
  const std::uint64_t n = static_cast<std::uint64_t>(events < 0 ? 0 : events) * rate;
  std::uint64_t q = n / kRefreshRate;
  const std::uint64_t twice = 2 * (n % kRefreshRate);
  if (twice > kRefreshRate || (twice == kRefreshRate && (q & 1))) ++q;
  return q;
}

bool OpenAudioOutput(const PcmFormat& wanted, bool deviceChoosesChannels, std::string& error) {
  if (openSink != AudioSink::kSilent) return true;
  delivered = 0;
  format = wanted;
  const AudioSink sink = ChosenAudioSink();
  if (sink == AudioSink::kDevice &&
      !OpenAudioDevice(wanted, deviceChoosesChannels, Pull, format, error))
    return false;
  openSink = sink;
  if (sink == AudioSink::kDevice) AddEventConsumer(deviceConsumer);
  if (sink == AudioSink::kTaken) taker->open(format);
  return true;
}

const PcmFormat& AudioOutputFormat() { return format; }

void StartAudioOutput(AudioSource from, AudioRewind rewind) {
  source = from;
  if (openSink == AudioSink::kTaken) taker->start(DisplayEventCount());
  if (openSink == AudioSink::kDevice) {
    deviceStartEvent = DisplayEventCount();
    StartRenderAhead(from, rewind, FrameBytes(format), static_cast<unsigned>(format.rate));
    if (holdAtStart) {
      held = true;
    } else {
      PlayAudioOutputAt(deviceStartEvent);
    }
  }
}

void HoldDeviceMusic() { holdAtStart = true; }

void ReadyHeldAudio(std::int64_t event) {
  if (held)
    RenderUpTo(FramesForEvents(event - deviceStartEvent, static_cast<unsigned>(format.rate)));
}

void ReleaseHeldAudio(std::int64_t event) {
  holdAtStart = false;
  if (!held) return;
  held = false;
  PlayAudioOutputAt(event);
}

void HoldAudioOutput() {
  if (openSink == AudioSink::kDevice) RunAudioDevice(false);
}

void PlayAudioOutputAt(std::int64_t event) {
  if (openSink != AudioSink::kDevice || held) return;
  // After the pause no pull is running while the place is set.
  RunAudioDevice(false);
  const std::uint64_t frame =
      FramesForEvents(event - deviceStartEvent, static_cast<unsigned>(format.rate));
  RenderUpTo(frame);
  FlushAudioDevice();
  playFrame = frame;
  delivered = frame;
  RunAudioDevice(true);
}

void PrepareAudioForSeek(std::int64_t event) {
  if (openSink != AudioSink::kDevice || held) return;
  RenderForSeek(event < 0 ? -1
                          : static_cast<std::int64_t>(FramesForEvents(
                                event - deviceStartEvent, static_cast<unsigned>(format.rate))));
}

void SetAudioOutputGain(int percent) { gain = std::clamp(percent, 0, 100); }

void SetAudioOutputSpeed(int) {}

bool StopAudioOutput(std::string&) {
  held = false;
  // After the pause no pull is running; then the render thread stops and the source is no
  // longer called.
  if (openSink == AudioSink::kDevice) {
    RunAudioDevice(false);
    StopRenderAhead();
  }
  if (openSink == AudioSink::kTaken) taker->stop();
  return true;
}

bool CloseAudioOutput(std::string&) {
  if (openSink == AudioSink::kDevice) CloseAudioDevice();
  if (openSink == AudioSink::kTaken) taker->close();
  openSink = AudioSink::kSilent;
  source = nullptr;
  return true;
}

std::uint64_t AudioFramesDelivered() { return delivered; }
