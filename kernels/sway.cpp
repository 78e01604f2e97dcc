// SPDX-License-Identifier: MIT
#include "kernels/sway.hpp"

#include "kernels/real_math.hpp"

void BuildSwaySine() {
  for (int i = 0; i < 256; ++i) {
    // At i = 0 and 128 the sine is exactly 0, so 127.5 lands on the tie and rounds to 128.
    Shared.SwaySine[i] =
        static_cast<std::uint8_t>(RoundHalfEven(127.5L * SinPiRatio(i, 128.0L) + 127.5L));
  }
}
