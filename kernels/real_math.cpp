#include "kernels/real_math.hpp"

#include <cfenv>
#include <cmath>
#include <numbers>

long double SinPiRatio(long double n, long double d) {
  // sinl of a multiple of pi is only near zero; the scenes rely on a true zero there so that
  // a half lands exactly on the rounding tie.
  if (std::fmod(n, d) == 0.0L) return 0.0L;
  return std::sin(n * std::numbers::pi_v<long double> / d);
}

std::int32_t RoundHalfEven(long double x) {
  // In the default rounding mode, adding and taking away 1.5 x 2^63 rounds x to an integer with
  // halves to even: the sum lies where the extended format's unit in the last place is 1. The
  // integer goes to int through double (exact below 2^53), so no x87 control word is switched,
  // which costs about a hundred cycles a call on some processors and is most of the tunnel
  // map's set-up.
  constexpr long double kShift = 13835058055282163712.0L;  // 1.5 x 2^63
  if (std::fabs(x) < 2147483647.0L && std::fegetround() == FE_TONEAREST) {
    const long double whole = (x + kShift) - kShift;
    return static_cast<std::int32_t>(static_cast<double>(whole));
  }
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
