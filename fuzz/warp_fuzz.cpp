// The warp-field generators and the phase step over any sine table, phases and cut.
#include "fuzz/fuzz_support.hpp"
#include "kernels/warp.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  static Block field;
  if (in.ConsumeBool()) {
    BuildSineTables();
    SetSineAmplitude(in.ConsumeIntegral<std::uint8_t>());
  } else {
    // A table no amplitude gives: any bytes.
    for (auto& v : SineScaled) v = in.ConsumeIntegral<std::uint8_t>();
  }
  WarpCut = in.ConsumeIntegral<std::uint16_t>();
  WarpPhaseA = in.ConsumeIntegral<std::uint16_t>();
  WarpPhaseB = in.ConsumeIntegral<std::uint16_t>();
  WarpPhaseC = in.ConsumeIntegral<std::uint16_t>();
  AdvanceWarp();
  const SegView view = AnyView(in, field);
  if (in.ConsumeBool()) {
    WarpField(view, WarpPhaseA, WarpPhaseB, WarpPhaseC);
  } else {
    WarpFieldFull(view, WarpPhaseA, WarpPhaseB, WarpPhaseC);
  }
  return 0;
}
