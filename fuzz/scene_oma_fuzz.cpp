// SPDX-License-Identifier: MIT
// Scene 5's morph blit through base and target maps of any bytes, at any weight and shift, and
// the palette cycling of scenes 5 and 6 for any step.
#include "fuzz/fuzz_support.hpp"
#include "kernels/palette_cycle.hpp"
#include "scenes/scene_oma.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  static Block texture, baseUpper, baseLower, targetUpper, targetLower, dest;
  for (Block* b : {&texture, &baseUpper, &baseLower, &targetUpper, &targetLower}) FillBlock(in, *b);
  MorphBlit(AnyView(in, texture), AnyView(in, baseUpper), AnyView(in, baseLower),
            AnyView(in, targetUpper), AnyView(in, targetLower), AnyView(in, dest),
            in.ConsumeIntegral<std::uint8_t>(), in.ConsumeIntegral<std::uint8_t>(),
            in.ConsumeIntegral<std::uint8_t>());
  MorphWeight(in.ConsumeIntegral<std::uint16_t>());
  if (in.ConsumeBool()) BuildCycleTable();
  CyclePalette(in.ConsumeIntegral<std::uint16_t>());
  CycleOffset(in.ConsumeIntegral<std::uint16_t>(), in.ConsumeBool() ? 48 : 24);
  return 0;
}
