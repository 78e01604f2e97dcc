// SPDX-License-Identifier: MIT
// Scene 1's kernels over any buffers, bases and arguments, outside their callers' ranges too,
// and over one shared block: the displaced band, the dimmed strip, the subtractive cross-fade
// and the running blur. The fast forms write exactly what the plain forms write.
#include "fuzz/fuzz_support.hpp"
#include "scenes/scene_fx.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  static TwinBlocks t;
  t.Fill(in);
  // The destination: a block of its own, or the first source's block at another base.
  const bool shared = in.ConsumeBool();
  const auto shift = in.ConsumeIntegral<std::uint16_t>();
  const auto dest = [&](bool twin) { return shared ? t.A(twin) + shift : t.C(twin); };
  const auto x = in.ConsumeIntegral<std::uint8_t>(), y = in.ConsumeIntegral<std::uint8_t>();
  switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0:
      t.Compare([&](bool twin) {
        (twin ? DisplaceBandPlain : DisplaceBand)(t.A(twin), t.B(twin), dest(twin), x, y);
      });
      break;
    case 1: {
      const auto first = in.ConsumeIntegral<std::uint16_t>();
      const auto rows = in.ConsumeIntegralInRange<std::uint16_t>(0, 256);
      t.Compare([&](bool twin) {
        (twin ? DimStripPlain : DimStrip)(t.A(twin), dest(twin), first, rows, x);
      });
      break;
    }
    case 2: {
      const auto count = in.ConsumeIntegral<std::uint16_t>();
      t.Compare([&](bool twin) {
        (twin ? SubtractCrossFadePlain : SubtractCrossFade)(t.A(twin), t.B(twin), dest(twin), count,
                                                            x);
      });
      break;
    }
    case 3:
      t.Compare([&](bool twin) { (twin ? BlurDimPlain : BlurDim)(t.A(twin), dest(twin), x, y); });
      break;
    default:
      // Frame numbers a phase can count to (the counter is the scene's, never the data's).
      BandAmplitude(in.ConsumeIntegralInRange<std::int32_t>(-100000, 10000000));
      BlurHalfWidth(in.ConsumeIntegralInRange<std::int32_t>(-100000, 10000000));
      break;
  }
  return 0;
}
