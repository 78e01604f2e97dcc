// SPDX-License-Identifier: MIT
// Series and argument reductions for the generator's real functions; see portable_math.hpp.
#include "tools/datagen/portable_math.hpp"

#include <cmath>

namespace art {

namespace {
constexpr double kLn2 = 0.69314718055994530942;
constexpr double kSqrt3 = 1.73205080756887729353;

// sin(2 pi t) for t in [-0.25, 0.25]: the Taylor series to the 23rd power.
double SinTurns(double t) {
  const double x = 2 * kPi * t, x2 = x * x;
  double term = x, sum = x;
  for (int k = 1; k <= 11; ++k) {
    term *= -x2 / ((2.0 * k) * (2.0 * k + 1));
    sum += term;
  }
  return sum;
}

}  // namespace

// Folded into a quarter turn about 0 before the series.
double SineOfTurns(double t) {
  t -= std::floor(t);    // 0 <= t < 1
  if (t >= 0.5) t -= 1;  // -0.5 <= t < 0.5
  if (t > 0.25) t = 0.5 - t;
  if (t < -0.25) t = -0.5 - t;
  return SinTurns(t);
}

double Sin(double x) { return SineOfTurns(x / (2 * kPi)); }

double Cos(double x) { return SineOfTurns(x / (2 * kPi) + 0.25); }

double Exp(double x) {
  if (x < -700) return 0;
  // x = k ln 2 + r with |r| <= ln 2 / 2; the series for e^r, then the exact scaling by 2^k.
  const double k = std::floor(x / kLn2 + 0.5);
  const double r = x - k * kLn2;
  double term = 1, sum = 1;
  for (int n = 1; n <= 20; ++n) {
    term *= r / n;
    sum += term;
  }
  return std::ldexp(sum, static_cast<int>(k));
}

double Log(double x) {
  // x = m 2^e with m in [sqrt(1/2), sqrt(2)); log m = 2 artanh(s), s = (m - 1) / (m + 1).
  int e = 0;
  double m = std::frexp(x, &e);  // m in [0.5, 1)
  if (m < 0.70710678118654752440) {
    m *= 2;
    --e;
  }
  const double s = (m - 1) / (m + 1), s2 = s * s;
  double power = s, sum = 0;
  for (int k = 0; k < 14; ++k) {
    sum += power / (2 * k + 1);
    power *= s2;
  }
  return e * kLn2 + 2 * sum;
}

double Pow(double x, double y) {
  if (x <= 0) return 0;
  return Exp(y * Log(x));
}

double Atan(double x) {
  if (x < 0) return -Atan(-x);
  if (x > 1) return kPi / 2 - Atan(1 / x);
  // Past tan(pi / 12), turn by pi / 6: atan x = pi / 6 + atan((x sqrt 3 - 1) / (sqrt 3 + x)).
  double offset = 0;
  if (x > 0.26794919243112270) {
    x = (x * kSqrt3 - 1) / (kSqrt3 + x);
    offset = kPi / 6;
  }
  const double x2 = x * x;
  double power = x, sum = 0;
  for (int k = 0; k < 16; ++k) {
    sum += (k % 2 == 0 ? power : -power) / (2 * k + 1);
    power *= x2;
  }
  return offset + sum;
}

double Atan2(double y, double x) {
  if (x > 0) return Atan(y / x);
  if (x < 0) return y >= 0 ? Atan(y / x) + kPi : Atan(y / x) - kPi;
  if (y > 0) return kPi / 2;
  if (y < 0) return -kPi / 2;
  return 0;
}

double Asin(double x) { return Atan2(x, std::sqrt((1 - x) * (1 + x))); }

double Hypot(double x, double y) { return std::sqrt(x * x + y * y); }

}  // namespace art
