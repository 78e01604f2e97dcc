// SPDX-License-Identifier: MIT
#include "machine/audio_output.hpp"

#include <algorithm>
#include <atomic>
#include <vector>

#include "machine/audio_device.hpp"
#include "machine/display_events.hpp"
#include "control/lifecycle.hpp"
#include "control/options.hpp"
#include "machine/pacing.hpp"
#include "machine/render_ahead.hpp"
#include "outputs/wav_writer.hpp"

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

// The open WAV file of a headless run with --wav.
WavWriter wav;
// The display event at which the WAV file's music starts (MusicPlay).
std::int64_t wavStartEvent = 0;
// True from StartAudioOutput to StopAudioOutput on the WAV file: the run's music is still due.
bool wavTaking = false;
// Frames of the run's music already in the WAV file.
std::uint64_t wavRendered = 0;
// The WAV file keeps up with the run in steps of about a second of music, so that completing it
// at the end takes no longer than that.
constexpr std::uint64_t kWavStepFrames = 20000;
// The capture's music: its start event and whether it still takes blocks.
std::int64_t captureStartEvent = 0;
bool captureTaking = false;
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

// Renders the music of the display events since the start that is not in the file yet.
bool WriteRunToWav() {
  const std::uint64_t total =
      FramesForEvents(DisplayEventCount() - wavStartEvent, static_cast<unsigned>(format.rate));
  constexpr std::uint32_t kChunk = 4096;
  std::vector<std::uint8_t> buffer(kChunk * FrameBytes(format));
  while (wavRendered < total) {
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(kChunk, total - wavRendered));
    source(buffer.data(), n);
    delivered += n;
    wavRendered += n;
    if (!AppendWav(wav, buffer.data(), n)) return false;
  }
  return true;
}

// A WAV file that cannot be written ends the run as an output failure; on the way out it turns
// a success into one. The file states what it holds and keeps its temporary name.
void WavFailed() {
  wavTaking = false;
  FinishWav(wav);
  openSink = AudioSink::kSilent;
  OutputFailed(wav.out, "the WAV file");
}

void KeepOutputUp(const DisplayEvent&) {
  if (openSink == AudioSink::kDevice) {
    FeedAudioDevice();
    // While the run is computed without being shown, the music is rendered along with it.
    RenderAheadOf(FramesForEvents(DisplayEventCount() - deviceStartEvent,
                                  static_cast<unsigned>(format.rate)));
  }
  if (openSink != AudioSink::kWav || !wavTaking) return;
  const std::uint64_t due =
      FramesForEvents(DisplayEventCount() - wavStartEvent, static_cast<unsigned>(format.rate));
  if (due >= wavRendered + kWavStepFrames && !WriteRunToWav()) WavFailed();
}

// A scene starts: the device's music there is kept for a seek back to it (the player keeps the
// run's state at each scene start).
void MarkSceneStart(int, const char*) {
  if (openSink == AudioSink::kDevice)
    MarkRendered(FramesForEvents(DisplayEventCount() - deviceStartEvent,
                                 static_cast<unsigned>(format.rate)));
}

// The output's place among the consumers of the display events: a device without a thread of
// its own renders ahead of its clock, the WAV file takes the music of the events so far, a
// second at a time.
const EventConsumer outputConsumer{KeepOutputUp, nullptr, MarkSceneStart, WatchesNoEvent};
}  // namespace

AudioSink ChosenAudioSink() {
  const PlatformOptions& o = Options();
  if (!o.recordPath.empty()) return AudioSink::kCapture;
  if (!o.headless) return AudioSink::kDevice;
  return o.wavPath.empty() ? AudioSink::kSilent : AudioSink::kWav;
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
  if (sink == AudioSink::kDevice || sink == AudioSink::kWav) AddEventConsumer(outputConsumer);
  if (sink == AudioSink::kWav && !OpenWav(wav, Options().wavPath, wanted)) {
    if (!wav.out.opened) OutputCannotStart(wav.out, "the WAV file");
    WavFailed();
  }
  return true;
}

const PcmFormat& AudioOutputFormat() { return format; }

void StartAudioOutput(AudioSource from, AudioRewind rewind) {
  source = from;
  if (openSink == AudioSink::kCapture) {
    captureStartEvent = DisplayEventCount();
    captureTaking = true;
  }
  if (openSink == AudioSink::kDevice) {
    deviceStartEvent = DisplayEventCount();
    StartRenderAhead(from, rewind, FrameBytes(format), static_cast<unsigned>(format.rate));
    if (holdAtStart) {
      held = true;
    } else {
      PlayAudioOutputAt(deviceStartEvent);
    }
  }
  if (openSink == AudioSink::kWav) {
    wavStartEvent = DisplayEventCount();
    wavRendered = 0;
    wavTaking = true;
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

bool StopAudioOutput(std::string&) {
  held = false;
  captureTaking = false;
  // After the pause no pull is running; then the render thread stops and the source is no
  // longer called.
  if (openSink == AudioSink::kDevice) {
    RunAudioDevice(false);
    StopRenderAhead();
  }
  if (openSink == AudioSink::kWav && wavTaking) {
    wavTaking = false;
    if (!WriteRunToWav()) WavFailed();
  }
  return true;
}

bool CloseAudioOutput(std::string&) {
  bool ok = true;
  if (openSink == AudioSink::kDevice) CloseAudioDevice();
  if (openSink == AudioSink::kWav) {
    wavTaking = false;
    if (!FinishWav(wav)) WavFailed();
  }
  openSink = AudioSink::kSilent;
  source = nullptr;
  return ok;
}

std::uint64_t AudioFramesDelivered() { return delivered; }

bool CapturingMusic() { return openSink == AudioSink::kCapture; }

void CaptureEventMusic(std::int64_t k, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  if (!captureTaking || k < captureStartEvent) return;
  const auto rate = static_cast<unsigned>(format.rate);
  const std::uint64_t frames = FramesForEvents(k + 1 - captureStartEvent, rate) -
                               FramesForEvents(k - captureStartEvent, rate);
  bytes.resize(frames * FrameBytes(format));
  if (frames > 0) source(bytes.data(), frames);
  delivered += frames;
}
