// The flying picture: the projection at any position and size, and the scaled keyed blit with
// any steps, sizes and pitch.
#include "fuzz/fuzz_support.hpp"
#include "services/stretch_blit.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  static Block source, dest;
  FillBlock(in, source);
  SpriteProjection p = ProjectSprite(in.ConsumeIntegral<std::int16_t>(),
                                     in.ConsumeIntegral<std::int16_t>(),
                                     in.ConsumeIntegral<std::int16_t>(),
                                     in.ConsumeIntegral<std::int16_t>(),
                                     in.ConsumeIntegral<std::int16_t>());
  if (in.ConsumeBool()) {
    p.xStep = in.ConsumeIntegral<std::uint16_t>();
    p.yStep = in.ConsumeIntegral<std::uint16_t>();
  }
  // At most 16 times magnified: the flight never comes nearly that close, and a step of 1 is a
  // picture of 65536 x 65536 pixels, which only takes long.
  if (p.xStep && p.xStep < 16) p.xStep = 16;
  if (p.yStep && p.yStep < 16) p.yStep = 16;
  StretchBlit(AnyView(in, source), AnyView(in, dest), p.offset,
              in.ConsumeIntegral<std::uint16_t>(), in.ConsumeIntegral<std::uint16_t>(),
              in.ConsumeIntegral<std::uint16_t>(), p.xStep, p.yStep,
              in.ConsumeIntegral<std::uint8_t>());
  return 0;
}
