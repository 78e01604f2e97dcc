// SPDX-License-Identifier: MIT
// The keyed blit with any source, destination, placement, sizes, stride and key, into another
// block or into its own; the fast form writes exactly what the plain form writes.
#include "fuzz/fuzz_support.hpp"
#include "kernels/keyed_blit.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  static TwinBlocks t;
  t.Fill(in);
  const bool own = in.ConsumeBool();
  const auto offset = in.ConsumeIntegral<std::uint16_t>();
  const auto width = in.ConsumeIntegral<std::uint16_t>();
  const auto bytes = in.ConsumeIntegral<std::uint16_t>();
  const auto stride = in.ConsumeIntegral<std::uint16_t>();
  const auto key = in.ConsumeIntegral<std::uint8_t>();
  t.Compare([&](bool twin) {
    (twin ? KeyedBlitPlain : KeyedBlit)(t.A(twin), own ? t.A(twin) + 1 : t.B(twin), offset, width,
                                        bytes, stride, key);
  });
  return 0;
}
