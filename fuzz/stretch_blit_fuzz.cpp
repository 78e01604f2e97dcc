// SPDX-License-Identifier: MIT
// The flying picture: the projection at any position and size, and the scaled keyed blit with
// any steps, sizes and pitch.
#include "fuzz/fuzz_support.hpp"
#include "kernels/sway.hpp"
#include "scenes/scene_tunnel.hpp"
#include "kernels/stretch_blit.hpp"

// Scene 4's own flight: from the far end (z 3048) to the nearest point (z 128) in steps of 8,
// swaying for any frame, the picture at its own size and key.
void FlyIn(FuzzedDataProvider& in, Block& source, Block& dest) {
  if (in.ConsumeBool()) BuildSwaySine();
  const SpriteProjection p =
      FlyingPicture(in.ConsumeIntegralInRange<std::int32_t>(-100000, 10000000),
                    in.ConsumeIntegralInRange<std::uint16_t>(0, 365));
  StretchBlit(AnyView(in, source), AnyView(in, dest), p.offset, kTunnelSpriteWidth,
              kTunnelSpriteWidth * kTunnelSpriteHeight, 320, p.xStep, p.yStep, kTunnelSpriteKey);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  static Block source, dest;
  FillBlock(in, source);
  if (in.ConsumeBool()) {
    FlyIn(in, source, dest);
    return 0;
  }
  SpriteProjection p =
      ProjectSprite(in.ConsumeIntegral<std::int16_t>(), in.ConsumeIntegral<std::int16_t>(),
                    in.ConsumeIntegral<std::int16_t>(), in.ConsumeIntegral<std::int16_t>(),
                    in.ConsumeIntegral<std::int16_t>());
  if (in.ConsumeBool()) {
    p.xStep = in.ConsumeIntegral<std::uint16_t>();
    p.yStep = in.ConsumeIntegral<std::uint16_t>();
  }
  // At most 16 times magnified: the flight never comes nearly that close, and a step of 1 is a
  // picture of 65536 x 65536 pixels, which only takes long.
  if (p.xStep && p.xStep < 16) p.xStep = 16;
  if (p.yStep && p.yStep < 16) p.yStep = 16;
  StretchBlit(AnyView(in, source), AnyView(in, dest), p.offset, in.ConsumeIntegral<std::uint16_t>(),
              in.ConsumeIntegral<std::uint16_t>(), in.ConsumeIntegral<std::uint16_t>(), p.xStep,
              p.yStep, in.ConsumeIntegral<std::uint8_t>());
  return 0;
}
