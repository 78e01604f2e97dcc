// SPDX-License-Identifier: MIT
// Scene 6's warp blit: any field, texture and background, at any texture offsets.
#include "fuzz/fuzz_support.hpp"
#include "scenes/scene_oma_warp.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  static Block field, texture, background, dest;
  FillBlock(in, field);
  FillBlock(in, texture);
  FillBlock(in, background);
  const SegView vd = in.ConsumeBool() ? AnyView(in, dest) : AnyView(in, background);
  WarpBlit(AnyView(in, field), AnyView(in, texture), AnyView(in, background), vd,
           in.ConsumeIntegral<std::uint8_t>(), in.ConsumeIntegral<std::uint8_t>());
  return 0;
}
