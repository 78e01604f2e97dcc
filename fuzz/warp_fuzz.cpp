// SPDX-License-Identifier: MIT
// The warp-field generators and the phase step over any sine table, phases and cut; the fast
// forms write exactly what the plain forms write.
#include "fuzz/fuzz_support.hpp"
#include "kernels/warp.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  static TwinBlocks t;
  if (in.ConsumeBool()) {
    BuildSineTables();
    SetSineAmplitude(in.ConsumeIntegral<std::uint8_t>());
  } else {
    // A table no amplitude gives: any bytes.
    for (auto& v : Shared.SineScaled) v = in.ConsumeIntegral<std::uint8_t>();
  }
  Shared.WarpCut = in.ConsumeIntegral<std::uint16_t>();
  Shared.WarpPhaseA = in.ConsumeIntegral<std::uint16_t>();
  Shared.WarpPhaseB = in.ConsumeIntegral<std::uint16_t>();
  Shared.WarpPhaseC = in.ConsumeIntegral<std::uint16_t>();
  AdvanceWarp();
  t.Fill(in);
  const auto a = Shared.WarpPhaseA, b = Shared.WarpPhaseB, c = Shared.WarpPhaseC;
  if (in.ConsumeBool()) {
    t.Compare([&](bool twin) { (twin ? WarpFieldPlain : WarpField)(t.A(twin), a, b, c); });
  } else {
    t.Compare([&](bool twin) { (twin ? WarpFieldFullPlain : WarpFieldFull)(t.A(twin), a, b, c); });
  }
  return 0;
}
