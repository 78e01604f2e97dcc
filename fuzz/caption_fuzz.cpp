// SPDX-License-Identifier: MIT
// The caption kernels of scenes 3 and 4 with any picture, translucency table (its levels outside
// 0..63 too), placement, zoom, blur width and timeline frame.
#include "fuzz/fuzz_support.hpp"
#include "kernels/caption.hpp"

// Each input makes one choice of kernel; no result is compared, so only a crash, a hang or a
// sanitizer stop reports a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  // Static, and zoom and compose are not refilled, so they start zeroed and then keep what earlier
  // inputs left.
  static Block caption, zoom, table, compose;
  FillBlock(in, caption);
  FillBlock(in, table);
  // Braces draw the four bases from the input in the order written.
  const CaptionBuffers b{AnyView(in, caption), AnyView(in, zoom), AnyView(in, table),
                         AnyView(in, compose)};
  switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0:
      // Only the last argument is bounded, 0 to 256 inclusive.
      ZoomRows(b.caption, b.zoom, in.ConsumeIntegral<std::uint16_t>(),
               in.ConsumeIntegral<std::uint16_t>(), in.ConsumeIntegral<std::uint16_t>(),
               in.ConsumeIntegral<std::uint16_t>(), in.ConsumeIntegral<std::uint16_t>(),
               in.ConsumeIntegralInRange<std::uint16_t>(0, 256));
      break;
    case 1:
      BlurBlend(b.caption, b.compose, b.table, in.ConsumeIntegral<std::uint8_t>(),
                in.ConsumeIntegral<std::uint16_t>(), in.ConsumeIntegral<std::uint8_t>(),
                in.ConsumeIntegral<std::uint8_t>());
      break;
    default: {
      const auto f = in.ConsumeIntegral<std::uint16_t>();
      // The timeline's result is dropped: the call itself is the test.
      CaptionTimeline(f);
      DrawCaption(b, f);
      break;
    }
  }
  return 0;
}
