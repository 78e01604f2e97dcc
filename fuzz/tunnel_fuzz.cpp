// SPDX-License-Identifier: MIT
// The tunnel: its map built over any previous contents, or a map of any bytes, drawn from any
// texture at any offsets.
#include "fuzz/fuzz_support.hpp"
#include "kernels/tunnel.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  static Block top, bottom, texture, dest;
  FillBlock(in, top);
  FillBlock(in, bottom);
  FillBlock(in, texture);
  const TunnelMap map{AnyView(in, top), AnyView(in, bottom)};
  if (in.ConsumeBool()) BuildTunnelTables(map);
  DrawTunnel(AnyView(in, dest), map, AnyView(in, texture), in.ConsumeIntegral<std::uint8_t>(),
             in.ConsumeIntegral<std::uint8_t>());
  return 0;
}
