// SPDX-License-Identifier: MIT
// Instrument synthesis. Only additions, multiplications and divisions of doubles go into a
// sample point, with the sine and the exponential computed by the generator's own series and
// the noise by an integer generator with a fixed seed, so the points come out the same on
// every machine and library.
#include "tools/datagen/instruments.hpp"

#include "tools/datagen/portable_math.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace instruments {
namespace {

using art::kPi;
constexpr double kC4 = 261.6255653005986;  // Hz, equal temperament from A-4 = 440 Hz

using art::Exp;
double Sine(double turns) { return art::SineOfTurns(turns); }

// Odd-symmetric saturation that stays smooth up to |x| = 3 and is flat beyond.
double SoftClip(double x) {
  if (x >= 3) return 1;
  if (x <= -3) return -1;
  return x * (27 + x * x) / (27 + 9 * x * x);
}

// White noise in [-1, 1) from a 32-bit xorshift generator.
struct Noise {
  std::uint32_t state;
  double Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state / 2147483648.0 - 1;
  }
};

// One-pole low-pass; the high-pass is what it takes away.
struct OnePole {
  double a;
  double y = 0;
  OnePole(double cutoff, double rate) : a(1 - Exp(-2 * kPi * cutoff / rate)) {}
  double Low(double x) { return y += a * (x - y); }
  double High(double x) { return x - Low(x); }
};

// A square wave of the given frequency, its phase kept as a running count of turns.
struct Square {
  double step;
  double phase = 0;
  double Next() {
    phase += step;
    if (phase >= 1) phase -= 1;
    return phase < 0.5 ? 1 : -1;
  }
};

// Six detuned square waves: the inharmonic clang under hi-hats and cymbals.
struct Metal {
  std::vector<Square> voices;
  Metal(double scale, double rate) {
    for (const double f : {205.3, 304.4, 369.6, 522.7, 540.0, 800.0}) {
      voices.push_back({f * scale / rate});
    }
  }
  double Next() {
    double sum = 0;
    for (auto& v : voices) sum += v.Next();
    return sum / 6;
  }
};

// Scales the points so that the loudest one reaches +-118 (a little headroom for the
// player's interpolation) and rounds them half to even.
std::vector<std::int8_t> Quantise(const std::vector<double>& points) {
  double peak = 0;
  for (const double p : points) peak = std::max(peak, std::abs(p));
  const double scale = peak > 0 ? 118 / peak : 0;
  std::vector<std::int8_t> out;
  out.reserve(points.size());
  for (const double p : points) {
    out.push_back(static_cast<std::int8_t>(std::clamp(std::nearbyint(p * scale), -127.0, 127.0)));
  }
  return out;
}

// Fades the last `count` points linearly to silence, so a sample that is not looped ends
// without a click.
void FadeTail(std::vector<double>& points, std::size_t count) {
  count = std::min(count, points.size());
  for (std::size_t i = 0; i < count; ++i) {
    points[points.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(count);
  }
}

s3m::Sample Make(const char* name, const char* fileName, const std::vector<double>& points,
                 std::uint32_t rate) {
  s3m::Sample s;
  s.name = name;
  s.fileName = fileName;
  s.data = Quantise(points);
  s.c2spd = rate;
  return s;
}

// The C-4 point rate of a pitched sample with `period` points per cycle.
std::uint32_t PitchedRate(int period) {
  return static_cast<std::uint32_t>(std::lround(period * kC4));
}

// A pitched sample of `period` points per cycle whose points from `loopStart` to the end repeat.
s3m::Sample Looped(const char* name, const char* fileName, const std::vector<double>& points,
                   int period, std::size_t loopStart) {
  s3m::Sample s = Make(name, fileName, points, PitchedRate(period));
  s.loop = true;
  s.loopStart = static_cast<std::uint32_t>(loopStart);
  s.loopEnd = static_cast<std::uint32_t>(points.size());
  return s;
}

// One partial of a periodic wave at point i: `num / den` turns per point, reduced exactly in
// integers so that the wave repeats bit for bit every `den` points.
double Partial(std::int64_t i, std::int64_t num, std::int64_t den) {
  return Sine(static_cast<double>((i * num) % den) / static_cast<double>(den));
}

// A drum's sample: `seconds` of points at `rate` a second, point(t) at each point's time t in
// turn, the last `tail` points faded to silence.
template <typename Point>
s3m::Sample Struck(const char* name, const char* fileName, double rate, double seconds,
                   std::size_t tail, Point point) {
  std::vector<double> points(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < points.size(); ++i) points[i] = point(static_cast<double>(i) / rate);
  FadeTail(points, tail);
  return Make(name, fileName, points, static_cast<std::uint32_t>(rate));
}

}  // namespace

s3m::Sample Kick() {
  constexpr double kRate = 16000;
  Noise noise{0x4B1C4u};
  OnePole click(3000, kRate);
  double phase = 0;
  return Struck("Kick", "kick.smp", kRate, 0.42, 240, [&](double t) {
    const double f = 46 + 124 * Exp(-t / 0.032);
    const double body = Sine(phase) * Exp(-t / 0.21);
    phase += f / kRate;
    const double tick = click.Low(noise.Next()) * Exp(-t / 0.003);
    return SoftClip(1.7 * (body + 0.9 * tick));
  });
}

s3m::Sample Snare() {
  constexpr double kRate = 22050;
  Noise noise{0x5A4Eu};
  OnePole hiss(1400, kRate), soften(9000, kRate);
  double p1 = 0, p2 = 0;
  return Struck("Snare", "snare.smp", kRate, 0.28, 330, [&](double t) {
    const double body = (Sine(p1) + 0.5 * Sine(p2)) * Exp(-t / 0.045);
    p1 += (182 + 30 * Exp(-t / 0.01)) / kRate;
    p2 += 334 / kRate;
    const double rattle = soften.Low(hiss.High(noise.Next())) * Exp(-t / 0.09);
    return SoftClip(1.3 * (0.6 * body + 1.1 * rattle));
  });
}

namespace {
// A hi-hat: the metallic clang and noise, high-passed twice, dying away over `decay` seconds.
s3m::Sample Hat(const char* name, const char* fileName, double seconds, double cutoff, double decay,
                std::size_t tail, std::uint32_t seed) {
  constexpr double kRate = 22050;
  Noise noise{seed};
  Metal metal(1.9, kRate);
  OnePole hp1(cutoff, kRate), hp2(cutoff, kRate);
  return Struck(name, fileName, kRate, seconds, tail, [&](double t) {
    const double x = 0.6 * metal.Next() + 0.7 * noise.Next();
    return hp2.High(hp1.High(x)) * Exp(-t / decay);
  });
}
}  // namespace

s3m::Sample HiHat() { return Hat("Hi-hat", "hihat.smp", 0.10, 6000, 0.028, 220, 0x4A47u); }

s3m::Sample Crash() {
  constexpr double kRate = 22050;
  Noise noise{0xC4A5u};
  Metal metal(1.37, kRate);
  OnePole hp1(3500, kRate), hp2(3500, kRate), soften(9500, kRate);
  return Struck("Crash", "crash.smp", kRate, 1.5, static_cast<std::size_t>(0.2 * kRate),
                [&](double t) {
                  const double x = 0.55 * metal.Next() + 0.8 * noise.Next();
                  const double env = 0.7 * Exp(-t / 0.42) + 0.3 * Exp(-t / 0.05);
                  return soften.Low(hp2.High(hp1.High(x))) * env;
                });
}

s3m::Sample Bass() {
  // A saw whose brightness falls from a twangy attack to a round tone over the first cycles;
  // from cycle kSettle on the spectrum holds still and four cycles of it make the loop.
  constexpr int kPeriod = 64, kSettle = 40, kLoopCycles = 4, kPartials = 30;
  std::vector<double> points(static_cast<std::size_t>(kPeriod) * (kSettle + kLoopCycles));
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double c = std::min(static_cast<double>(i) / kPeriod, static_cast<double>(kSettle));
    const double bright = 2.6 + 9 * (Exp(-c / 5) - Exp(-kSettle / 5.0));
    double sum = 1.2 * Partial(static_cast<std::int64_t>(i), 1, kPeriod);  // weight on the root
    for (int h = 1; h <= kPartials; ++h) {
      const double q = h / bright;
      sum += Partial(static_cast<std::int64_t>(i), h, kPeriod) / h / (1 + q * q * q);
    }
    const double attack = std::min(1.0, static_cast<double>(i) / kPeriod);
    const double level = 0.72 + 0.28 * (Exp(-c / 4) - Exp(-kSettle / 4.0));
    points[i] = attack * level * sum;
  }
  return Looped("Bass", "bass.smp", points, kPeriod, static_cast<std::size_t>(kPeriod) * kSettle);
}

s3m::Sample Pad() {
  // Three saws k - 1, k and k + 1 cycles long over the loop of 32 k points, so each repeats
  // exactly in it while they drift against each other; a sine an octave down adds warmth.
  constexpr int kPeriod = 32, kDrift = 200, kPartials = 14;
  constexpr std::int64_t kLoop = static_cast<std::int64_t>(kPeriod) * kDrift;
  constexpr std::size_t kSwell = 800;
  const double offsets[3] = {0.0, 0.31, 0.67};
  std::vector<double> points(kSwell + static_cast<std::size_t>(kLoop));
  for (std::size_t n = 0; n < points.size(); ++n) {
    const auto i = static_cast<std::int64_t>(n) % kLoop;
    double sum = 0.35 * Partial(i, 1, std::int64_t{2} * kPeriod);
    for (int v = 0; v < 3; ++v) {
      const std::int64_t cycles = kDrift - 1 + v;
      for (int h = 1; h <= kPartials; ++h) {
        const double q = h / 3.5;
        const double turns = static_cast<double>((i * cycles * h) % kLoop) / kLoop + offsets[v] * h;
        sum += Sine(turns) / h / (1 + q * q) / 3;
      }
    }
    const double swell =
        n < kSwell ? 0.5 - 0.5 * Sine(0.25 + 0.5 * static_cast<double>(n) / kSwell) : 1;
    points[n] = swell * sum;
  }
  return Looped("Pad", "pad.smp", points, kPeriod, kSwell);
}

s3m::Sample Lead() {
  // A saw-square blend with a quieter second voice one cycle ahead over the loop: a slow,
  // gentle chorus.
  constexpr int kPeriod = 32, kDrift = 250, kPartials = 15;
  constexpr std::int64_t kLoop = static_cast<std::int64_t>(kPeriod) * kDrift;
  constexpr std::size_t kAttack = 64;
  std::vector<double> points(kAttack + static_cast<std::size_t>(kLoop));
  for (std::size_t n = 0; n < points.size(); ++n) {
    const auto i = static_cast<std::int64_t>(n) % kLoop;
    double sum = 0;
    for (int h = 1; h <= kPartials; ++h) {
      const double q = h / 7.0;
      const double amp = (h % 2 == 1 ? 1.0 : 0.45) / h / (1 + q * q);
      sum += amp * Partial(i, static_cast<std::int64_t>(kDrift) * h, kLoop);
      sum +=
          0.6 * amp * Sine(static_cast<double>((i * (kDrift + 1) * h) % kLoop) / kLoop + 0.4 * h);
    }
    const double attack = n < kAttack ? static_cast<double>(n) / kAttack : 1;
    points[n] = attack * sum;
  }
  return Looped("Lead", "lead.smp", points, kPeriod, kAttack);
}

s3m::Sample Pluck() {
  // Every partial dies away on its own, the higher ones sooner, as on a plucked string.
  constexpr int kPeriod = 32, kCycles = 256, kPartials = 14;
  std::vector<double> points(static_cast<std::size_t>(kPeriod) * kCycles);
  for (std::size_t n = 0; n < points.size(); ++n) {
    const double c = static_cast<double>(n) / kPeriod;
    double sum = 0;
    for (int h = 1; h <= kPartials; ++h) {
      const double amp = 1 / (h * std::sqrt(static_cast<double>(h)));
      sum +=
          amp * Exp(-c * (0.012 + 0.007 * h)) * Partial(static_cast<std::int64_t>(n), h, kPeriod);
    }
    const double attack = std::min(1.0, static_cast<double>(n) / 8);
    points[n] = attack * sum;
  }
  FadeTail(points, static_cast<std::size_t>(kPeriod) * 32);
  return Make("Pluck", "pluck.smp", points, PitchedRate(kPeriod));
}

s3m::Sample Bell() {
  // A fundamental and its double octave ringing on, over a bright strike that is gone at once.
  constexpr int kPeriod = 32, kCycles = 512;
  struct Part {
    int harmonic;
    double amp, decay;  // decay per cycle
  };
  const Part parts[] = {
      {1, 1.0, 0.006}, {2, 0.22, 0.012}, {3, 0.1, 0.02}, {4, 0.45, 0.014}, {10, 0.3, 0.08}};
  std::vector<double> points(static_cast<std::size_t>(kPeriod) * kCycles);
  for (std::size_t n = 0; n < points.size(); ++n) {
    const double c = static_cast<double>(n) / kPeriod;
    double sum = 0;
    for (const Part& p : parts) {
      sum += p.amp * Exp(-c * p.decay) * Partial(static_cast<std::int64_t>(n), p.harmonic, kPeriod);
    }
    const double attack = std::min(1.0, static_cast<double>(n) / 16);
    points[n] = attack * sum;
  }
  FadeTail(points, static_cast<std::size_t>(kPeriod) * 64);
  return Make("Bell", "bell.smp", points, PitchedRate(kPeriod));
}

s3m::Sample Flute() {
  // A soft fundamental with a little of the octave and the twelfth, and air: noise softened to
  // a hiss that puffs at the start of the note and stays faintly under it. The loop holds
  // whole cycles and its noise repeats with it.
  constexpr int kPeriod = 32, kAttackCycles = 24, kLoopCycles = 256;
  constexpr std::size_t kLoopStart = static_cast<std::size_t>(kPeriod) * kAttackCycles;
  std::vector<double> points(kLoopStart + static_cast<std::size_t>(kPeriod) * kLoopCycles);
  const double rate = kPeriod * kC4;
  Noise noise{0xF17Eu};
  OnePole air(2500, rate), soften(6000, rate);
  std::vector<double> breath(static_cast<std::size_t>(kPeriod) * kLoopCycles);
  for (double& b : breath) b = soften.Low(air.High(noise.Next()));
  for (std::size_t n = 0; n < points.size(); ++n) {
    const auto i = static_cast<std::int64_t>(n);
    const double c = static_cast<double>(n) / kPeriod;
    const double tone = Partial(i, 1, kPeriod) + 0.18 * Partial(i, 2, kPeriod) +
                        0.1 * Partial(i, 3, kPeriod) + 0.03 * Partial(i, 4, kPeriod);
    const double puff = 0.5 * Exp(-c / 6);
    const double rise = std::min(1.0, c / 8);
    const std::size_t k = n < kLoopStart ? n : (n - kLoopStart);
    points[n] = rise * tone + (0.12 + puff) * breath[k % breath.size()];
  }
  return Looped("Flute", "flute.smp", points, kPeriod, kLoopStart);
}

s3m::Sample Chip() {
  // A band-limited pulse: partial h of a pulse of width w has the amplitude sin(pi h w) / h.
  // The width moves from an eighth to nearly a half and back once over the loop, cycle by
  // cycle, so every cycle is whole and the loop joins without a seam.
  constexpr int kPeriod = 32, kCycles = 160, kPartials = 14;
  std::vector<double> points(static_cast<std::size_t>(kPeriod) * kCycles);
  for (std::size_t n = 0; n < points.size(); ++n) {
    const auto i = static_cast<std::int64_t>(n);
    const int cycle = static_cast<int>(n / kPeriod);
    const double width = 0.28 - 0.16 * Sine(0.25 + static_cast<double>(cycle) / kCycles);
    double sum = 0;
    for (int h = 1; h <= kPartials; ++h) {
      const double soft = 1 / (1 + (h / 9.0) * (h / 9.0));
      // cos(2 pi h t) as the sine a quarter turn on.
      sum += Sine(width * h / 2) / h * soft *
             Sine(static_cast<double>((i * h) % kPeriod) / kPeriod + 0.25);
    }
    points[n] = sum;
  }
  return Looped("Chip", "chip.smp", points, kPeriod, 0);
}

s3m::Sample Clap() {
  constexpr double kRate = 22050;
  Noise noise{0xC1A9u};
  OnePole low(900, kRate), high(3200, kRate);
  return Struck("Clap", "clap.smp", kRate, 0.3, 400, [&](double t) {
    // Three hands a hundredth of a second apart, then the room.
    double env = 0.45 * Exp(-t / 0.06);
    for (int k = 0; k < 3; ++k) {
      const double since = t - 0.011 * k;
      if (since >= 0) env += Exp(-since / 0.006);
    }
    return high.Low(low.High(noise.Next())) * env;
  });
}

s3m::Sample OpenHat() { return Hat("Open hat", "openhat.smp", 0.45, 6500, 0.16, 2000, 0x0A47u); }

s3m::Sample Tom() {
  // At C-4 it starts at twice middle C and falls to it; other notes shift it as for any tone.
  constexpr double kRate = 16000;
  double phase = 0;
  return Struck("Tom", "tom.smp", kRate, 0.4, 300, [&](double t) {
    const double f = kC4 * (1 + Exp(-t / 0.05)) / 2;
    phase += f / kRate;
    return SoftClip(1.5 * Sine(phase) * Exp(-t / 0.14));
  });
}

s3m::Sample Riser() {
  // Noise through a band that climbs from low to high over two bars at the tempo of about
  // 125 beats a minute, swelling all the way; it stops where the next scene's first beat
  // strikes.
  constexpr double kRate = 16000, kSeconds = 3.84;
  Noise noise{0x5153u};
  double low = 0, high = 0;
  return Struck("Riser", "riser.smp", kRate, kSeconds, 80, [&](double t) {
    const double u = t / kSeconds;             // 0 to 1 over the sample
    const double cutoff = 200 * Exp(3.4 * u);  // 200 Hz to 6 kHz
    const double a = 1 - Exp(-2 * kPi * cutoff / kRate);
    const double b = 1 - Exp(-2 * kPi * cutoff * 0.35 / kRate);
    const double x = noise.Next();
    low += a * (x - low);
    high += b * (low - high);
    return (low - high) * (0.05 + 0.95 * u * u);
  });
}

}  // namespace instruments
