#pragma once
// The few real-valued formulas of the scenes: extended precision, halves rounded to even.
#include <cstdint>

// sin(n * pi / d), computed in that order (n times pi, then divided by d), and exactly 0 when
// n / d is a whole number (a plain sinl of a multiple of pi is a tiny non-zero value instead).
long double SinPiRatio(long double n, long double d);
// Rounds to the nearest integer, halves to even.
std::int32_t RoundHalfEven(long double x);
