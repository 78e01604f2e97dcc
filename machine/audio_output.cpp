// SPDX-License-Identifier: MIT
#include "machine/audio_output.hpp"

#include <algorithm>
#include <atomic>

#include "machine/audio_device.hpp"
#include "machine/device_music.hpp"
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
// Frames a taker has taken since the output was opened.
std::uint64_t taken = 0;
// The output that takes the music instead of a device (the WAV file, the capture); registered
// at start-up by SetAudioTaker, null when none does.
const AudioTaker* taker = nullptr;
// Set by HoldDeviceMusic: the device waits from StartAudioOutput for ReleaseHeldAudio.
bool holdAtStart = false;
// True while the device waits for a seeking run to reach its start; the music's start event.
bool held = false;
std::int64_t startEvent = 0;
// True while the device plays (from PlayAudioOutputAt to a hold); the speed it plays at from
// the next PlayAudioOutputAt on (SetAudioOutputSpeed).
bool devicePlays = false;
int deviceSpeedShift = 0;

std::uint64_t MusicFrameOf(std::int64_t event) {
  return FramesForEvents(event - startEvent, static_cast<unsigned>(format.rate));
}

// A device without a thread of its own renders ahead of its clock; while the run is computed
// without being shown, the music is rendered along with it.
void KeepDeviceUp(const DisplayEvent&) {
  if (openSink != AudioSink::kDevice) return;
  FeedAudioDevice();
  RenderAheadOf(MusicFrameOf(DisplayEventCount()));
}

// An event has reached the display: the music playing is held to it.
void AlignDevice(std::int64_t k) {
  if (openSink == AudioSink::kDevice && devicePlays) AlignDeviceMusic(MusicFrameOf(k));
}

// A scene starts: the device's music there is kept for a seek back to it (the player keeps the
// run's state at each scene start).
void MarkSceneStart(int, const char*) {
  if (openSink == AudioSink::kDevice) MarkRendered(MusicFrameOf(DisplayEventCount()));
}

// The device's place among the consumers of the display events.
const EventConsumer deviceConsumer{KeepDeviceUp, AlignDevice, MarkSceneStart, WatchesNoEvent};
}  // namespace

void SetAudioTaker(const AudioTaker* t) { taker = t; }

AudioSink ChosenAudioSink() {
  if (taker) return AudioSink::kTaken;
  return CurrentMachineSettings().audioDevice ? AudioSink::kDevice : AudioSink::kSilent;
}

void TakeMusic(std::uint8_t* out, std::size_t frames) {
  if (frames == 0) return;
  source(out, frames);
  taken += frames;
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
  taken = 0;
  format = wanted;
  const AudioSink sink = ChosenAudioSink();
  if (sink == AudioSink::kDevice &&
      !OpenAudioDevice(wanted, deviceChoosesChannels, PullDeviceMusic, format, error))
    return false;
  openSink = sink;
  if (sink == AudioSink::kDevice) AddEventConsumer(deviceConsumer);
  if (sink == AudioSink::kTaken) taker->open(format);
  return true;
}

const PcmFormat& AudioOutputFormat() { return format; }

void StartAudioOutput(AudioSource from, AudioRewind rewind, const AudioTempo* tempo) {
  source = from;
  startEvent = DisplayEventCount();
  if (openSink == AudioSink::kTaken) taker->start(startEvent);
  if (openSink == AudioSink::kDevice) {
    StartRenderAhead(from, rewind, FrameBytes(format), static_cast<unsigned>(format.rate));
    StartDeviceMusic(format, tempo);
    if (holdAtStart) {
      held = true;
    } else {
      PlayAudioOutputAt(startEvent);
    }
  }
}

void HoldDeviceMusic() { holdAtStart = true; }

void ReadyHeldAudio(std::int64_t event) {
  if (held) RenderUpTo(MusicFrameOf(event));
}

void ReleaseHeldAudio(std::int64_t event) {
  holdAtStart = false;
  if (!held) return;
  held = false;
  PlayAudioOutputAt(event);
}

void HoldAudioOutput() {
  devicePlays = false;
  if (openSink == AudioSink::kDevice) RunAudioDevice(false);
}

void PlayAudioOutputAt(std::int64_t event) {
  if (openSink != AudioSink::kDevice || held) return;
  // After the pause no pull is running while the place is set.
  RunAudioDevice(false);
  const std::uint64_t frame = MusicFrameOf(event);
  // At the music's own tempo it is read from what is rendered ahead; at another, the music
  // service renders a stream of its own from there.
  if (deviceSpeedShift == 0) RenderUpTo(frame);
  FlushAudioDevice();
  PlaceDeviceMusic(frame, deviceSpeedShift);
  devicePlays = true;
  RunAudioDevice(true);
}

void PrepareAudioForSeek(std::int64_t event) {
  if (openSink != AudioSink::kDevice || held) return;
  RenderForSeek(event < 0 ? -1 : static_cast<std::int64_t>(MusicFrameOf(event)));
}

void SetAudioOutputGain(int percent) { SetDeviceGain(percent); }

void SetAudioOutputSpeed(int shift) { deviceSpeedShift = shift; }

bool StopAudioOutput(std::string&) {
  held = false;
  devicePlays = false;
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

double AudioMusicSeconds() {
  const double rate = format.rate > 0 ? format.rate : 1;
  const double frames =
      openSink == AudioSink::kDevice ? HeardDeviceFrame() : static_cast<double>(taken);
  return static_cast<double>(startEvent) / kRefreshRate + frames / rate;
}
