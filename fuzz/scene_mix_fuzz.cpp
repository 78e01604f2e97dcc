// Scene 2's kernels: the two-light shading over any field and any light positions, and the
// per-frame schedule for any frame number.
#include "fuzz/fuzz_support.hpp"
#include "scenes/scene_mix.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  static Block field, out;
  FillBlock(in, field);
  const SegView vf = AnyView(in, field);
  const SegView vo = in.ConsumeBool() ? AnyView(in, out) : vf;
  const auto x1 = in.ConsumeIntegral<std::int16_t>(), y1 = in.ConsumeIntegral<std::int16_t>();
  const auto x2 = in.ConsumeIntegral<std::int16_t>(), y2 = in.ConsumeIntegral<std::int16_t>();
  BumpTwoLights(vf, vo, x1, y1, x2, y2);
  // Frame numbers a phase can count to (the counter is the scene's, never the data's).
  const auto f = in.ConsumeIntegralInRange<std::int32_t>(-100000, 10000000);
  MixLightsForFrame(f);
  if (MixSpritePicture(f) >= kMixSpriteCount) std::abort();
  MixSpriteOffset(f);
  TwoDigits(in.ConsumeIntegral<std::uint16_t>());
  return 0;
}
