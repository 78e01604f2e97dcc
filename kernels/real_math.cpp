#include "kernels/real_math.hpp"

#include <cmath>
#include <numbers>

long double SinPiRatio(long double n, long double d) {
  // sinl of a multiple of pi is only near zero; the scenes rely on a true zero there so that
  // a half lands exactly on the rounding tie.
  if (std::fmod(n, d) == 0.0L) return 0.0L;
  return std::sin(n * std::numbers::pi_v<long double> / d);
}

std::int32_t RoundHalfEven(long double x) {
  // x - floor(x) is exact in binary floating point, so the tie test is exact too; this does not
  // depend on the current rounding mode.
  const long double whole = std::floor(x);
  const long double fraction = x - whole;
  long double result = whole;
  if (fraction > 0.5L) {
    result = whole + 1.0L;
  } else if (fraction == 0.5L && std::fmod(whole, 2.0L) != 0.0L) {
    result = whole + 1.0L;
  }
  return static_cast<std::int32_t>(result);
}
