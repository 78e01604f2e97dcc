// SPDX-License-Identifier: MIT
// The rounding and the sine of the real-valued formulas, held to the same results in every
// floating-point format that `long double` takes: x87 80-bit, binary128 and binary64.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>

#include "kernels/real_math.hpp"

namespace {
// 2^e for e <= 0, exact in any binary type.
template <typename T>
T PowerOfTwo(int e) {
  T p = T(1);
  for (; e < 0; ++e) p *= T(0.5L);
  return p;
}

template <typename T, int Digits>
void ExpectRoundingInFormat(const char* format) {
  SCOPED_TRACE(format);
  // The unit in the last place of values from 2 to 4, and from 2^29 to 2^30.
  const T ulp2 = PowerOfTwo<T>(2 - Digits);
  const T ulp29 = ulp2 * T(268435456.0L);
  struct Case {
    T x;
    std::int32_t expect;
  };
  const Case cases[] = {
      // Halves go to the even neighbour; a shift made for another width truncates 1.5 and -2.6.
      {T(0.5L), 0},
      {T(1.5L), 2},
      {T(2.5L), 2},
      {T(3.5L), 4},
      {T(-0.5L), 0},
      {T(-1.5L), -2},
      {T(-2.5L), -2},
      {T(127.5L), 128},
      {T(2.7L), 3},
      {T(-2.6L), -3},
      {T(-0.0L), 0},
      {T(2.4999L), 2},
      // One unit in the last place either side of a half.
      {T(2.5L) + ulp2, 3},
      {T(2.5L) - ulp2, 2},
      {T(-2.5L) - ulp2, -3},
      {T(-2.5L) + ulp2, -2},
      {T(0.5L) + ulp2 / T(4), 1},
      {T(0.5L) - ulp2 / T(8), 0},
      // Large values, halves among them, up to the ends of the 32-bit range.
      {T(1000000000.5L), 1000000000},
      {T(1000000001.5L), 1000000002},
      {T(1000000000.5L) + ulp29, 1000000001},
      {T(1000000000.5L) - ulp29, 1000000000},
      {T(2147483645.5L), 2147483646},
      {T(-2147483646.5L), -2147483646},
      {T(-2147483648.0L), INT32_MIN},
      {T(2147483647.0L), INT32_MAX},
      {T(2147483646.5L), 2147483646},
      {T(-2147483647.5L), -2147483648LL}};
  for (const Case& c : cases) {
    EXPECT_EQ((RoundHalfEvenIn<T, Digits>(c.x)), c.expect) << static_cast<double>(c.x);
    EXPECT_EQ(RoundHalfEvenPlainIn(c.x), c.expect) << static_cast<double>(c.x);
  }
  // Random values, exact eighths (a tie in every fourth) and near-halves, fast form against the
  // plain one.
  std::mt19937_64 random(20);
  for (int k = 0; k < 200000; ++k) {
    const auto n = static_cast<std::int64_t>(random() % 17179869184ULL) - 8589934592LL;
    T x = T(n) / T(8);
    if (k % 3 == 1) x += (random() & 1) ? ulp29 : -ulp29;
    if (k % 3 == 2) x = T(static_cast<double>(random() % 4000000) / 997.0 - 2000.0);
    ASSERT_EQ((RoundHalfEvenIn<T, Digits>(x)), RoundHalfEvenPlainIn(x)) << static_cast<double>(x);
  }
}

template <typename T>
void ExpectExactSinesInFormat(const char* format) {
  SCOPED_TRACE(format);
  // Whole periods and half periods: exactly 0; quarter periods: exactly 1 or -1, also far out
  // and for the divisors the scenes use.
  for (T d : {T(256), T(240), T(128), T(100), T(150)}) {
    for (T k : {T(0), T(1), T(2), T(-1), T(-3), T(1000), T(12345)}) {
      EXPECT_EQ(SinPiRatioIn(k * d, d), T(0))
          << static_cast<double>(k * d) << " / " << static_cast<double>(d);
      const T up = k * T(2) * d + d / T(2);
      const T down = k * T(2) * d - d / T(2);
      EXPECT_EQ(SinPiRatioIn(up, d), T(1))
          << static_cast<double>(up) << " / " << static_cast<double>(d);
      EXPECT_EQ(SinPiRatioIn(down, d), T(-1))
          << static_cast<double>(down) << " / " << static_cast<double>(d);
    }
  }
  // Next to those points it is the sine itself.
  EXPECT_LT(SinPiRatioIn(T(127), T(256)), T(1));
  EXPECT_GT(SinPiRatioIn(T(1), T(256)), T(0));
  EXPECT_LT(SinPiRatioIn(T(257), T(256)), T(0));
  EXPECT_NEAR(static_cast<double>(SinPiRatioIn(T(64), T(256))), std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(static_cast<double>(SinPiRatioIn(T(275), T(150))), -0.5, 1e-15);
}
}  // namespace

TEST(RealMath, RoundsHalvesToEvenInEveryFormat) {
  ExpectRoundingInFormat<long double, LDBL_MANT_DIG>("long double");
  ExpectRoundingInFormat<double, DBL_MANT_DIG>("binary64");
#if defined(__SIZEOF_FLOAT128__) && !defined(__aarch64__)
  ExpectRoundingInFormat<__float128, 113>("binary128");
#endif
#if LDBL_MANT_DIG == 64
  // On x87, the processor's own rounding in its default mode agrees too.
  for (long k = -400000; k <= 400000; ++k) {
    const long double x =
        static_cast<long double>(k) / 8.0L + static_cast<long double>(k % 7) * 1e5L;
    ASSERT_EQ(RoundHalfEven(x), static_cast<std::int32_t>(std::nearbyint(x))) << k;
  }
#endif
}

TEST(RealMath, SineIsExactAtWholeHalfAndQuarterPeriods) {
  ExpectExactSinesInFormat<long double>("long double");
  ExpectExactSinesInFormat<double>("binary64");
  EXPECT_EQ(SinPiRatio(256.0L, 256.0L), 0.0L);
  EXPECT_EQ(SinPiRatio(128.0L, 256.0L), 1.0L);
  EXPECT_EQ(SinPiRatio(384.0L, 256.0L), -1.0L);
  EXPECT_EQ(RoundHalfEven(127.5L + 127.5L * SinPiRatio(256.0L, 256.0L)), 128);
}
