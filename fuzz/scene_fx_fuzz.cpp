// Scene 1's kernels over any buffers, bases and arguments: the displaced band, the dimmed strip,
// the subtractive cross-fade and the running blur, outside their callers' ranges too.
#include "fuzz/fuzz_support.hpp"
#include "scenes/scene_fx.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  static Block a, b, c;
  FillBlock(in, a);
  FillBlock(in, b);
  const SegView va = AnyView(in, a), vb = AnyView(in, b), vc = AnyView(in, c);
  switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0:
      DisplaceBand(va, vb, vc, in.ConsumeIntegral<std::uint8_t>(), in.ConsumeIntegral<std::uint8_t>());
      break;
    case 1:
      DimStrip(va, vc, in.ConsumeIntegral<std::uint16_t>(),
               in.ConsumeIntegralInRange<std::uint16_t>(0, 256), in.ConsumeIntegral<std::uint8_t>());
      break;
    case 2:
      SubtractCrossFade(va, vb, vc, in.ConsumeIntegral<std::uint16_t>(),
                        in.ConsumeIntegral<std::uint8_t>());
      break;
    case 3:
      BlurDim(va, vc, in.ConsumeIntegral<std::uint8_t>(), in.ConsumeIntegral<std::uint8_t>());
      break;
    case 4:
      // Frame numbers a phase can count to (the counter is the scene's, never the data's).
      BandAmplitude(in.ConsumeIntegralInRange<std::int32_t>(-100000, 10000000));
      BlurHalfWidth(in.ConsumeIntegralInRange<std::int32_t>(-100000, 10000000));
      break;
    default:
      // The same buffer as source and destination.
      BlurDim(va, va + in.ConsumeIntegral<std::uint16_t>(), in.ConsumeIntegral<std::uint8_t>(),
              in.ConsumeIntegral<std::uint8_t>());
      SubtractCrossFade(va, va, va, in.ConsumeIntegral<std::uint16_t>(), 0);
      break;
  }
  return 0;
}
