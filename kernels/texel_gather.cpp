// SPDX-License-Identifier: MIT
#include "kernels/texel_gather.hpp"

#include "kernels/wide_forms.hpp"

namespace {
// The __restrict promise lets the loop be vectorised without overlap checks, so neither input may
// overlap the output.
[[gnu::always_inline]] inline void Select(const std::uint8_t* texel, const std::uint8_t* keep,
                                          std::uint8_t* __restrict to, unsigned n) {
  // Both bytes read whatever the texel, so the loop needs no branch.
  for (unsigned i = 0; i < n; ++i) {
    const std::uint8_t t = texel[i], k = keep[i];
    to[i] = t != 0 ? t : k;
  }
}
}  // namespace

void SelectNonZero(const std::uint8_t* texel, const std::uint8_t* keep, std::uint8_t* to,
                   unsigned n) {
  WidestForm<Select>(texel, keep, to, n);
}

// With baseU 250, left and right neighbours 10 and 2, vBase 3, above 1 and below 6, u wraps to 2
// and v to 254, giving 65026 before textureBase.
void SlopeTexelOffsets(const std::uint8_t* baseU, const std::uint8_t* above,
                       const std::uint8_t* here, const std::uint8_t* below, std::uint8_t vBase,
                       std::uint16_t textureBase, std::uint16_t* at, int n) {
  WidestForm<SlopeOffsets>(baseU, above, here, below, vBase, textureBase, at, n);
}
