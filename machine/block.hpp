// SPDX-License-Identifier: MIT
#pragma once
// A view of one 64 KiB segment: every buffer the scenes touch is a whole 65536-byte block, and
// every offset is a 16-bit value that wraps inside it. Nothing can index outside the block.
#include <array>
#include <cstdint>

using Block = std::array<std::uint8_t, 65536>;

struct SegView {
  std::uint8_t* mem = nullptr;  // always a whole Block
  std::uint16_t base = 0;       // where offset 0 of this view lies in the block

  std::uint8_t& operator[](std::uint16_t off) const {
    return mem[static_cast<std::uint16_t>(base + off)];
  }
  // The same block seen from `off` bytes further on (a frame row, a band origin).
  SegView operator+(std::uint16_t off) const {
    return SegView{mem, static_cast<std::uint16_t>(base + off)};
  }
};
