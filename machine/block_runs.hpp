// SPDX-License-Identifier: MIT
#pragma once
// Splitting a range of offsets into runs over which no view wraps at the end of its block, so
// the fast kernels can work on plain pointers there and keep the 16-bit wrap exactly.
#include <algorithm>
#include <cstdint>

#include "machine/block.hpp"

// Where offset `off` of `view` lies in its block.
inline std::uint8_t* At(SegView view, unsigned off) {
  return view.mem + static_cast<std::uint16_t>(view.base + off);
}

// Calls run(offset, length) for consecutive pieces of [0, count), count at most 65536, in
// ascending order; within a piece, offsets offset..offset + length - 1 of every view lie in
// ascending addresses of its block.
template <typename Run, typename... Views>
inline void ForEachRun(unsigned count, Run run, Views... views) {
  for (unsigned off = 0; off < count;) {
    unsigned len = count - off;
    ((len = std::min(len, 65536u - static_cast<std::uint16_t>(views.base + off))), ...);
    run(off, len);
    off += len;
  }
}

// True when the runs [a, a + len) and [b, b + len) share a byte but do not start at the same
// place: an element-wise kernel then has to go byte by byte to see its own earlier stores.
inline bool Straddles(const std::uint8_t* a, const std::uint8_t* b, unsigned len) {
  const auto x = reinterpret_cast<std::uintptr_t>(a), y = reinterpret_cast<std::uintptr_t>(b);
  return x != y && x < y + len && y < x + len;
}
