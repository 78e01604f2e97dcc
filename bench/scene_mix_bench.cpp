// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "kernels/warp.hpp"
#include "scenes/scene_mix.hpp"
#include "services/segment_pool.hpp"

namespace {
// The shading pass alone, over a real warp field, with the lights moving as in the scene.
void BM_BumpTwoLights(benchmark::State& state) {
  auto field = std::make_unique<Block>(), dest = std::make_unique<Block>();
  BuildSineTables();
  WarpFieldFull(SegView{field->data(), 0}, 1718, 63549, 2100);
  std::array<MixLights, 401> lights;
  for (int f = 0; f <= 400; ++f) lights[f] = MixLightsForFrame(f);
  std::size_t f = 0;
  for (auto _ : state) {
    const MixLights& l = lights[f];
    BumpTwoLights(SegView{field->data(), 0}, SegView{dest->data(), 0}, l.x1, l.y1, l.x2, l.y2);
    benchmark::DoNotOptimize(dest->data());
    benchmark::ClobberMemory();
    f = (f + 1) % lights.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BumpTwoLights);

// One whole frame of the scene: warp field, shading, sprite, copy to the screen, clear, and the
// warp moving on.
void BM_SceneMixFrame(benchmark::State& state) {
  ResetPoolForTest();
  const std::uint16_t fieldBuf = GetSeg(64000), composeBuf = GetSeg(64000);
  std::array<std::uint16_t, kMixSpriteCount> sprites;
  for (int k = 0; k < kMixSpriteCount; ++k) {
    sprites[k] = GetSeg(14934);
    const SegView s = Seg(sprites[k]);
    for (unsigned i = 0; i < 14934; ++i)
      s[static_cast<std::uint16_t>(i)] = static_cast<std::uint8_t>(i % 7 == 0 ? 255 : 128 + k);
  }
  BuildSineTables();
  Shared.WarpPhaseA = 1718;
  Shared.WarpPhaseB = 63549;
  Shared.WarpPhaseC = 2100;
  std::int32_t f = 0;
  for (auto _ : state) {
    DrawMixFrame(fieldBuf, composeBuf, sprites.data(), f);
    AdvanceWarp();
    f = (f + 1) % 401;
  }
  state.SetItemsProcessed(state.iterations());
  ResetPoolForTest();
}
BENCHMARK(BM_SceneMixFrame);
}  // namespace
