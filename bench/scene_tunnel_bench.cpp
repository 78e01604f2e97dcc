// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include <memory>

#include "kernels/caption.hpp"
#include "kernels/sway.hpp"
#include "kernels/tunnel.hpp"
#include "machine/display.hpp"
#include "scenes/scene_tunnel.hpp"
#include "services/segment_pool.hpp"
#include "kernels/stretch_blit.hpp"

namespace {
SegView View(const std::unique_ptr<Block>& b) { return SegView{b->data(), 0}; }

// Blocks holding a built map, a texture of noise, a keyed picture, a caption and a table.
struct TunnelBench {
  std::unique_ptr<Block> top = std::make_unique<Block>(), bottom = std::make_unique<Block>(),
                         texture = std::make_unique<Block>(), sprite = std::make_unique<Block>(),
                         caption = std::make_unique<Block>(), zoom = std::make_unique<Block>(),
                         table = std::make_unique<Block>(), compose = std::make_unique<Block>();
  TunnelBench() {
    std::uint32_t x = 12345;
    for (auto& b : *texture) b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    for (int i = 0; i < 8100; ++i)
      (*sprite)[i] = i % 9 == 0 ? 255 : static_cast<std::uint8_t>(128 + i % 97);
    for (int i = 320; i < kCaptionBytes; ++i) (*caption)[i] = static_cast<std::uint8_t>(i * 7 % 32);
    for (int i = 0; i < kTransTableBytes; ++i)
      (*table)[i] = static_cast<std::uint8_t>(i + (i >> 8));
    BuildTunnelTables(Map());
    BuildSwaySine();
  }
  TunnelMap Map() const { return {View(top), View(bottom)}; }
};

void BM_DrawTunnel(benchmark::State& state) {
  TunnelBench b;
  std::uint16_t t = 0;
  for (auto _ : state) {
    DrawTunnel(View(b.compose), b.Map(), View(b.texture), static_cast<std::uint8_t>(t / 2),
               static_cast<std::uint8_t>(t));
    benchmark::ClobberMemory();
    ++t;
  }
  state.SetItemsProcessed(state.iterations() * kScreenBytes);
}
BENCHMARK(BM_DrawTunnel);

// The picture at its full 108 x 75 size, as from frame 366 on.
void BM_StretchBlitFullSize(benchmark::State& state) {
  TunnelBench b;
  for (auto _ : state) {
    StretchBlit(View(b.sprite), View(b.compose), 8750, 108, 8100, 320, 256, 256, 255);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 8100);
}
BENCHMARK(BM_StretchBlitFullSize);

// One caption frame of the scene: the tunnel, the picture over it, the caption through the
// table and the copy to the screen; f runs through the whole caption timeline.
void BM_SceneTunnelCaptionFrame(benchmark::State& state) {
  TunnelBench b;
  ResetPoolForTest();
  const std::uint16_t compose = GetSeg(kScreenBytes);
  const CaptionBuffers captions{View(b.caption), View(b.zoom), View(b.table), Seg(compose)};
  std::int32_t frame = 365;
  std::uint16_t f = 1;
  for (auto _ : state) {
    DrawTunnel(Seg(compose), b.Map(), View(b.texture), static_cast<std::uint8_t>(frame / 2),
               static_cast<std::uint8_t>(frame));
    const SpriteProjection p = FlyingPicture(frame, 365);
    StretchBlit(View(b.sprite), Seg(compose), p.offset, 108, 8100, 320, p.xStep, p.yStep, 255);
    DrawCaption(captions, f);
    CopySeg(compose, Screen, kScreenUnits);
    ++frame;
    f = static_cast<std::uint16_t>(f % 199 + 1);
  }
  state.SetItemsProcessed(state.iterations());
  ResetPoolForTest();
}
BENCHMARK(BM_SceneTunnelCaptionFrame);
}  // namespace
