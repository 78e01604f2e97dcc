// SPDX-License-Identifier: MIT
#pragma once
// Moving a run of bytes between a segment and a plain array, with the segment's 16-bit wrap.
// Kernels work on a row in a local array and store it whole; this keeps the per-byte loops free
// of offset arithmetic while no access can leave the block.
#include <cstdint>
#include <cstring>

#include "machine/block.hpp"

// Reads `count` (at most 65536) bytes from `view` at `off` into `to`.
inline void ReadSpan(SegView view, std::uint16_t off, std::uint8_t* to, unsigned count) {
  const unsigned start = static_cast<std::uint16_t>(view.base + off);
  const unsigned first = count < 65536u - start ? count : 65536u - start;
  std::memcpy(to, view.mem + start, first);
  std::memcpy(to + first, view.mem, count - first);
}

// Writes `count` (at most 65536) bytes from `from` into `view` at `off`.
inline void WriteSpan(SegView view, std::uint16_t off, const std::uint8_t* from, unsigned count) {
  const unsigned start = static_cast<std::uint16_t>(view.base + off);
  const unsigned first = count < 65536u - start ? count : 65536u - start;
  std::memcpy(view.mem + start, from, first);
  std::memcpy(view.mem, from + first, count - first);
}
