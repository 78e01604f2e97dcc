// SPDX-License-Identifier: MIT
#include "kernels/real_math.hpp"

#include <cfloat>

long double SinPiRatio(long double n, long double d) { return SinPiRatioIn(n, d); }

// LDBL_MANT_DIG fits the rounding shift to the platform's own long double width.
std::int32_t RoundHalfEven(long double x) { return RoundHalfEvenIn<long double, LDBL_MANT_DIG>(x); }
