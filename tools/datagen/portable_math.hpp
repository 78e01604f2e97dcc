// SPDX-License-Identifier: MIT
#pragma once
// The real functions the pictures are drawn with, computed here from additions, multiplications,
// divisions and square roots of doubles (each exactly rounded by IEEE 754) instead of taken from
// the C library, whose last bits differ between libraries, machines and even CPU features: so
// the data set comes out byte for byte the same wherever it is built. Accurate to about 1e-15,
// far below what a byte of a picture can show.
namespace art {

inline constexpr double kPi = 3.14159265358979323846;

double Sin(double x);
double SineOfTurns(double turns);  // sin(2 pi turns), without the rounding of a multiple of pi
double Cos(double x);
double Exp(double x);
double Log(double x);            // x > 0
double Pow(double x, double y);  // x >= 0; 0 to any positive power is 0
double Atan(double x);
double Atan2(double y, double x);
double Asin(double x);  // -1 <= x <= 1
double Hypot(double x, double y);

}  // namespace art
