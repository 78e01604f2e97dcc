// SPDX-License-Identifier: MIT
#include "machine/device_music.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "machine/audio_device.hpp"
#include "machine/render_ahead.hpp"

namespace {
// The device's format and the tempo stream; set by StartDeviceMusic before the device plays.
PcmFormat format;
std::size_t frameBytes = 1;
const AudioTempo* tempo = nullptr;
// Where the device reads, in frames of the music at its own tempo (a fraction between frames
// while the rate is corrected), and how many it moves on for each frame it plays (2 to the
// power of the speed shift): set by PlaceDeviceMusic while the device is paused, then moved on
// by the device's thread alone.
double place = 0;
int speedShift = 0;
double speed = 1;
// The correction of the rate the device reads at: written by AlignDeviceMusic, read by the
// device's thread. The tempo the stream was last given, on the device's thread.
std::atomic<double> correction{1.0};
double streamCorrection = 1.0;
std::atomic<int> gain{100};
// Frames to move the place by at the next pull (the device's thread takes it), and whether the
// first alignment after a placement is still to come: a device starts playing a little after it
// is asked to, so the music is set once where the picture is, then kept there gently.
std::atomic<double> jump{0};
bool snapDue = false;
// The device's last pull: when it ended (steady clock, ns), where the music was then and how far
// it moves for each frame played; for the music heard between pulls. 0: none since the place
// was set.
std::atomic<std::int64_t> pulledAt{0};
std::atomic<double> pulledPlace{0};
std::atomic<double> pulledStep{1};
// The difference between the music heard and the picture, smoothed over the last events; the
// main thread's.
Alignment alignment;
// Memory for the frames an interpolated read spans; the device's thread's.
std::vector<std::uint8_t> span;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int Sample(const std::uint8_t* frame, int channel) {
  if (format.bits == 8) return frame[channel] - 128;
  std::int16_t s;
  std::memcpy(&s, frame + 2 * static_cast<std::size_t>(channel), 2);
  return s;
}

void PutSample(std::uint8_t* frame, int channel, int v) {
  if (format.bits == 8) {
    frame[channel] = static_cast<std::uint8_t>(std::clamp(v, -128, 127) + 128);
    return;
  }
  const auto s = static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
  std::memcpy(frame + 2 * static_cast<std::size_t>(channel), &s, 2);
}

// `frames` frames from `place` on, `step` frames of the music apart: an exact copy at step 1
// from a whole frame, otherwise each frame between its two neighbours.
void ReadRendered(std::uint8_t* out, std::size_t frames, double step) {
  const double first = std::floor(place);
  if (step == 1.0 && first == place) {
    CopyRendered(static_cast<std::uint64_t>(first), out, frames, format.bits, gain.load());
    return;
  }
  const double offset = place - first;
  const auto count = static_cast<std::size_t>(offset + static_cast<double>(frames) * step) + 2;
  span.resize(count * frameBytes);
  CopyRendered(static_cast<std::uint64_t>(first), span.data(), count, format.bits, gain.load());
  for (std::size_t f = 0; f < frames; ++f) {
    const double at = offset + static_cast<double>(f) * step;
    const auto i = static_cast<std::size_t>(at);
    const double w = at - static_cast<double>(i);
    const std::uint8_t* a = span.data() + i * frameBytes;
    const std::uint8_t* b = a + frameBytes;
    for (int c = 0; c < format.channels; ++c) {
      const double v = Sample(a, c) * (1 - w) + Sample(b, c) * w;
      PutSample(out + f * frameBytes, c, static_cast<int>(std::lround(v)));
    }
  }
}

void ApplyGain(std::uint8_t* out, std::size_t frames) {
  const int g = gain.load();
  if (g >= 100) return;
  for (std::size_t f = 0; f < frames; ++f)
    for (int c = 0; c < format.channels; ++c)
      PutSample(out + f * frameBytes, c, Sample(out + f * frameBytes, c) * g / 100);
}
}  // namespace

void StartDeviceMusic(const PcmFormat& f, const AudioTempo* t) {
  format = f;
  frameBytes = FrameBytes(f);
  tempo = t;
}

void PullDeviceMusic(std::uint8_t* out, std::size_t frames) {
  if (const double j = jump.exchange(0); j != 0) {
    place = std::max(0.0, place + j);
    if (speedShift != 0) tempo->place(place / format.rate, speed * streamCorrection);
  }
  const double c = correction.load();
  const double step = speed * c;
  if (speedShift == 0 || !tempo) {
    ReadRendered(out, frames, step);
  } else {
    if (c != streamCorrection) {
      tempo->setTempo(step);
      streamCorrection = c;
    }
    tempo->render(out, frames);
    ApplyGain(out, frames);
  }
  place += static_cast<double>(frames) * step;
  pulledPlace = place;
  pulledStep = step;
  pulledAt = NowNs();
}

void PlaceDeviceMusic(std::uint64_t frame, int shift) {
  place = static_cast<double>(frame);
  speedShift = tempo ? shift : 0;
  speed = std::ldexp(1.0, speedShift);
  correction = 1.0;
  streamCorrection = 1.0;
  alignment = {};
  jump = 0;
  snapDue = true;
  pulledAt = 0;
  pulledPlace = place;
  pulledStep = speed;
  if (speedShift != 0) tempo->place(place / format.rate, speed);
}

double HeardDeviceFrame() {
  if (pulledAt.load() == 0) return pulledPlace.load();
  // What has been handed to the device but not played yet lies between the pull and the ear.
  return pulledPlace.load() - AudioDeviceQueuedFrames() * pulledStep.load();
}

void AlignDeviceMusic(std::uint64_t frame) {
  if (pulledAt.load() == 0) return;  // not played since it was placed: nothing heard yet
  const double heard = HeardDeviceFrame();
  // Set once where the picture is when the device starts, and again should the two ever be far
  // apart (a machine too busy to show the events at their pace): a correction of the rate could
  // not close that in time.
  const double far = 0.04 * format.rate * speed;
  if (snapDue || std::abs(heard - static_cast<double>(frame)) > far) {
    snapDue = false;
    alignment = {};
    jump = static_cast<double>(frame) - heard;
    return;
  }
  correction =
      AlignmentStep(alignment, HeardDeviceFrame(), static_cast<double>(frame), format.rate * speed);
}

void SetDeviceGain(int percent) { gain = std::clamp(percent, 0, 100); }

double AlignmentStep(Alignment& a, double heard, double picture, double rate) {
  constexpr double kSmoothing = 0.1, kCloseSeconds = 2.0, kMostOff = 0.005;
  a.ahead += (heard - picture - a.ahead) * kSmoothing;
  if (rate <= 0) return 1.0;
  return std::clamp(1.0 - a.ahead / (rate * kCloseSeconds), 1.0 - kMostOff, 1.0 + kMostOff);
}
