// SPDX-License-Identifier: MIT
// Scene 2's kernels: the two-light shading over any field and any light positions, into another
// block or over the field itself, the fast form against the plain one; and the per-frame
// schedule for any frame number.
#include "fuzz/fuzz_support.hpp"
#include "scenes/scene_mix.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  static TwinBlocks t;
  t.Fill(in);
  const bool own = in.ConsumeBool();
  // Lights anywhere in the 16-bit range, far beyond where the scene's paths take them.
  const auto light = [&] { return in.ConsumeIntegral<std::int16_t>(); };
  const auto x1 = light(), y1 = light(), x2 = light(), y2 = light();
  t.Compare([&](bool twin) {
    (twin ? BumpTwoLightsPlain : BumpTwoLights)(t.A(twin), own ? t.A(twin) : t.B(twin), x1, y1, x2,
                                                y2);
  });
  // Frame numbers a phase can count to (the counter is the scene's, never the data's).
  const auto f = in.ConsumeIntegralInRange<std::int32_t>(-100000, 10000000);
  MixLightsForFrame(f);
  if (MixSpritePicture(f) >= kMixSpriteCount) std::abort();
  MixSpriteOffset(f);
  return 0;
}
