// SPDX-License-Identifier: MIT
#pragma once
// The few real-valued formulas of the scenes: extended precision, halves rounded to even.
//
// `long double` is the x87 80-bit type on x86, IEEE binary128 on 64-bit ARM Linux and in
// WebAssembly, and binary64 elsewhere. The forms below hold on each of them, so every machine
// computes the same bytes; they are templates over the floating type and its significand width
// so that the tests can hold all three formats to the same results on one machine.
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <numbers>

// sin(n * pi / d) for d > 0, computed in that order (n times pi, then divided by d), and exactly
// 0 when n / d is a whole number and exactly 1 or -1 when it is a whole number and a half (a
// plain sinl of a multiple of pi is a tiny non-zero value instead, and some libraries' binary128
// sinl misses 1 at pi / 2).
long double SinPiRatio(long double n, long double d);
// Rounds to the nearest integer, halves to even; x lies within the 32-bit range.
std::int32_t RoundHalfEven(long double x);

// The reference form of the rounding: the whole part and the rest taken apart exactly, the tie
// settled by the parity of the whole part. Needs no library function, so it serves every type.
// Outside the 32-bit range the result saturates.
template <typename T>
std::int32_t RoundHalfEvenPlainIn(T x) {
  if (!(x > T(-2147483648.5L))) return INT32_MIN;  // NaN lands here too
  if (!(x < T(2147483647.5L))) return INT32_MAX;
  const auto whole = static_cast<std::int64_t>(x);  // toward zero
  // x minus its whole part is exact in binary floating point: no bit of x lies below the rest.
  const T rest = x - static_cast<T>(whole);
  std::int64_t result = whole;
  if (rest > T(0.5L) || (rest == T(0.5L) && (whole & 1) != 0)) ++result;
  if (rest < T(-0.5L) || (rest == T(-0.5L) && (whole & 1) != 0)) --result;
  if (result > INT32_MAX) return INT32_MAX;
  return static_cast<std::int32_t>(result);
}

// The fast form: in the default rounding mode, adding and taking away 1.5 x 2^(Digits - 1)
// rounds x to an integer with halves to even, since the sum lies where the unit in the last
// place is 1. Digits is the significand width: 64 for x87 (the shift 1.5 x 2^63), 113 for
// binary128, 53 for binary64; a shift made for one width truncates or double-rounds in another.
// The integer goes to int through double (exact below 2^53), so no x87 control word is switched,
// which costs about a hundred cycles a call on some processors and is most of the tunnel map's
// set-up.
template <typename T, int Digits>
std::int32_t RoundHalfEvenIn(T x) {
  constexpr T kShift = [] {
    T s = T(1.5L);
    for (int i = 1; i < Digits; ++i) s *= T(2);
    return s;
  }();
  if (x > T(-2147483647.0L) && x < T(2147483647.0L) && std::fegetround() == FE_TONEAREST) {
    const T whole = (x + kShift) - kShift;
    return static_cast<std::int32_t>(static_cast<double>(whole));
  }
  return RoundHalfEvenPlainIn(x);
}

// sin(n * pi / d) with the exact values at whole and half periods, for a type with std::fmod
// and std::sin overloads.
template <typename T>
T SinPiRatioIn(T n, T d) {
  // n modulo 2d is exact, so these tests are too; only the points between them need the sine.
  const T r = std::fmod(n, T(2) * d);
  if (r == T(0) || r == d || r == -d) return T(0);
  if (r == d / T(2) || r == T(-3) * d / T(2)) return T(1);
  if (r == -d / T(2) || r == T(3) * d / T(2)) return T(-1);
  return std::sin(n * std::numbers::pi_v<T> / d);
}
