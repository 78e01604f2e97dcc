// SPDX-License-Identifier: MIT
#pragma once
// The look-up half of the texture-mapping kernels: the coordinates of a row are computed
// first, in vector lanes, as block offsets; the bytes are then read one by one, which no
// vector instruction does well for a 64 KiB table, and stored eight at a time.
#include <bit>
#include <cstdint>
#include <cstring>

#include "kernels/seg_span.hpp"
#include "machine/block.hpp"
#include "machine/block_runs.hpp"

// out[i] = block[at[i]] for i < n: eight look-ups to one 64-bit store, which takes fewer of
// the processor's memory operations than a store a byte.
inline void GatherTexels(const std::uint8_t* block, const std::uint16_t* at, std::uint8_t* out,
                         unsigned n) {
  static_assert(std::endian::native == std::endian::little);
  unsigned i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word = 0;
    for (unsigned j = 0; j < 8; ++j) word |= std::uint64_t{block[at[i + j]]} << (8 * j);
    std::memcpy(out + i, &word, 8);
  }
  for (; i < n; ++i) out[i] = block[at[i]];
}

// A row of N texels into dest from offset `to`: looked up straight into dest where dest is not
// the texture's block and the row does not wrap at its end; else into a row of its own stored
// whole afterwards, as the plain forms store a row after all its reads.
template <unsigned N>
void GatherRow(SegView texture, const std::uint16_t* at, SegView dest, std::uint16_t to) {
  if (dest.mem != texture.mem && static_cast<std::uint16_t>(dest.base + to) + N <= 65536u) {
    GatherTexels(texture.mem, at, At(dest, to), N);
    return;
  }
  std::uint8_t row[N];
  GatherTexels(texture.mem, at, row, N);
  WriteSpan(dest, to, row, N);
}

// to[i] = texel[i] unless it is 0, in which case to[i] = keep[i]; for i < n, `to` apart from
// both. In the widest form the processor has.
void SelectNonZero(const std::uint8_t* texel, const std::uint8_t* keep, std::uint8_t* to,
                   unsigned n);

// Texel offsets of a row displaced by the slopes of a height field, as the refraction and the
// warped blit take them: column u = baseU[i] + here[i - 1] - here[i + 1] and row
// v = vBase + above[i] - below[i], both wrapping at 256; at[i] = v x 256 + u + textureBase, with
// the 16-bit wrap of the texture's view. here[-1] and here[n] are read. For the body of a kernel
// compiled in several forms (kernels/wide_forms.hpp).
[[gnu::always_inline]] inline void SlopeOffsets(const std::uint8_t* baseU,
                                                const std::uint8_t* above, const std::uint8_t* here,
                                                const std::uint8_t* below, std::uint8_t vBase,
                                                std::uint16_t textureBase,
                                                std::uint16_t* __restrict at, int n) {
  for (int i = 0; i < n; ++i) {
    const auto u = static_cast<std::uint8_t>(baseU[i] + here[i - 1] - here[i + 1]);
    const auto v = static_cast<std::uint8_t>(vBase + above[i] - below[i]);
    at[i] = static_cast<std::uint16_t>((v << 8 | u) + textureBase);
  }
}

// The same in the widest form the processor has.
void SlopeTexelOffsets(const std::uint8_t* baseU, const std::uint8_t* above,
                       const std::uint8_t* here, const std::uint8_t* below, std::uint8_t vBase,
                       std::uint16_t textureBase, std::uint16_t* at, int n);
