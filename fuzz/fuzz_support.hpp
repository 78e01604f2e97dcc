// SPDX-License-Identifier: MIT
#pragma once
// What the fuzz targets share: blocks filled from the fuzzer's bytes, views with any base, and a
// way to run the program's parts in-process when they end the program.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "machine/block.hpp"

// A whole block: the first bytes from the input, the rest a repeating pattern of them (or zero).
inline void FillBlock(FuzzedDataProvider& in, Block& block) {
  const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, 4096);
  const std::vector<std::uint8_t> bytes = in.ConsumeBytes<std::uint8_t>(n);
  for (std::size_t i = 0; i < block.size(); ++i)
    block[i] =
        bytes.empty() ? 0 : static_cast<std::uint8_t>(bytes[i % bytes.size()] + i / bytes.size());
}

// A view of the block at a base the input chooses.
inline SegView AnyView(FuzzedDataProvider& in, Block& block) {
  return SegView{block.data(), in.ConsumeIntegral<std::uint16_t>()};
}

// How a run of the program's parts ended: thrown by the exit handler in place of exiting.
struct ProgramEnded {
  int code;
  std::string text;
};

[[noreturn]] inline void ThrowProgramEnded(int code, const std::string& text) {
  throw ProgramEnded{code, text};
}

// A documented exit: the code is one of `allowed`, and a failure says so in one line.
inline void CheckDocumentedExit(const ProgramEnded& end, std::initializer_list<int> allowed) {
  bool known = false;
  for (int code : allowed) known = known || code == end.code;
  if (!known) std::abort();
  if (end.code == 0) return;
  // One line of text (the "UseMem Error: " line ends in CR LF twice, an empty line after it).
  std::string text = end.text;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.empty() || text.find('\n') != std::string::npos) std::abort();
}

// Three blocks and their copies: a fast kernel runs on the blocks and its plain form on the
// copies, through views with the same bases; both must leave the same bytes everywhere, in the
// blocks they read as well as in those they write.
struct TwinBlocks {
  Block a, b, c, a2, b2, c2;
  std::uint16_t baseA = 0, baseB = 0, baseC = 0;

  void Fill(FuzzedDataProvider& in) {
    FillBlock(in, a);
    FillBlock(in, b);
    FillBlock(in, c);
    a2 = a;
    b2 = b;
    c2 = c;
    baseA = in.ConsumeIntegral<std::uint16_t>();
    baseB = in.ConsumeIntegral<std::uint16_t>();
    baseC = in.ConsumeIntegral<std::uint16_t>();
  }
  SegView A(bool twin) { return {twin ? a2.data() : a.data(), baseA}; }
  SegView B(bool twin) { return {twin ? b2.data() : b.data(), baseB}; }
  SegView C(bool twin) { return {twin ? c2.data() : c.data(), baseC}; }
  // Runs `kernel(twin)` for the blocks and for the copies and compares them.
  template <class Kernel>
  void Compare(Kernel kernel) {
    kernel(false);
    kernel(true);
    if (a != a2 || b != b2 || c != c2) std::abort();
  }
};
