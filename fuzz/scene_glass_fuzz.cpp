// SPDX-License-Identifier: MIT
// Scene 3's kernels: the ring field and its ripple heights over any bytes, the refraction of any
// texture through any heights, and the per-frame steps for any time.
#include "fuzz/fuzz_support.hpp"
#include "scenes/scene_glass.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  static Block field, heights, texture, dest;
  FillBlock(in, field);
  FillBlock(in, heights);
  FillBlock(in, texture);
  const SegView vf = AnyView(in, field);
  if (in.ConsumeBool()) BuildGlassTables(vf);
  if (in.ConsumeBool()) RippleHeights(vf, AnyView(in, heights), in.ConsumeIntegral<std::uint8_t>());
  Refract(AnyView(in, heights), AnyView(in, texture), AnyView(in, dest),
          in.ConsumeIntegral<std::uint8_t>(), in.ConsumeIntegral<std::uint8_t>());
  GlassStepAt(in.ConsumeIntegral<std::uint16_t>());
  return 0;
}
