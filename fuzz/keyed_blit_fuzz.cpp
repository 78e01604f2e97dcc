// The keyed blit with any source, destination, placement, sizes, stride and key.
#include "fuzz/fuzz_support.hpp"
#include "kernels/keyed_blit.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  static Block source, frame;
  FillBlock(in, source);
  const SegView vs = AnyView(in, source);
  const SegView vd = in.ConsumeBool() ? AnyView(in, frame) : vs + in.ConsumeIntegral<std::uint16_t>();
  const auto offset = in.ConsumeIntegral<std::uint16_t>();
  const auto width = in.ConsumeIntegral<std::uint16_t>();
  const auto bytes = in.ConsumeIntegral<std::uint16_t>();
  const auto stride = in.ConsumeIntegral<std::uint16_t>();
  KeyedBlit(vs, vd, offset, width, bytes, stride, in.ConsumeIntegral<std::uint8_t>());
  return 0;
}
