// SPDX-License-Identifier: MIT
// Every per-pixel kernel beside a floor measured in the same run: what the machine does at best
// with the same bytes. Copies and fills are held against memcpy/memset of the same bytes. A
// table-driven kernel is held against a plain loop that makes the same number of independent
// reads per pixel from tables of the same sizes and one store. A kernel of byte arithmetic only
// is held against the cheapest table form such a kernel could take: its source streams read,
// one read of a 256-byte table, one store.
//
// Each kernel is one line of kKernels below; bench/kernel_table.sh prints the run as a table.
// Kernels that choose a wider form at run time (AVX2) are also timed held to the baseline one.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "machine/cpu_features.hpp"
#include "kernels/caption.hpp"
#include "kernels/keyed_blit.hpp"
#include "kernels/tunnel.hpp"
#include "kernels/warp.hpp"
#include "machine/display.hpp"
#include "machine/frame_rgb.hpp"
#include "kernels/palette.hpp"
#include "scenes/scene_fx.hpp"
#include "scenes/scene_glass.hpp"
#include "scenes/scene_mix.hpp"
#include "scenes/scene_oma.hpp"
#include "scenes/scene_oma_warp.hpp"
#include "kernels/stretch_blit.hpp"
#include "services/segment_pool.hpp"

namespace {
// What a floor does per pixel.
enum class FloorKind { Memset, Memcpy, Table };

struct Floor {
  FloorKind kind;
  int reads = 0;            // Table: independent table reads per pixel
  unsigned tableBytes = 0;  // Table: size of each table (a power of two)
  int streams = 1;          // Table: source bytes read per pixel
  int storeBytes = 1;       // bytes stored per pixel
};

constexpr Floor Fill() { return {FloorKind::Memset}; }
constexpr Floor Copy() { return {FloorKind::Memcpy}; }
constexpr Floor Table(int reads, unsigned bytes, int streams = 1, int store = 1) {
  return {FloorKind::Table, reads, bytes, streams, store};
}

// The buffers every kernel draws from: realistic contents, allocated once.
struct Fixture {
  std::unique_ptr<Block> field = std::make_unique<Block>();    // a warp field, full range
  std::unique_ptr<Block> field61 = std::make_unique<Block>();  // scene 1's 61-row field
  std::unique_ptr<Block> texture = std::make_unique<Block>();
  std::unique_ptr<Block> picture = std::make_unique<Block>();
  std::unique_ptr<Block> other = std::make_unique<Block>();
  std::unique_ptr<Block> dest = std::make_unique<Block>();
  std::unique_ptr<Block> sprite = std::make_unique<Block>();
  std::unique_ptr<Block> rings = std::make_unique<Block>();    // scene 3's ring field
  std::unique_ptr<Block> heights = std::make_unique<Block>();  // its ripple heights
  std::unique_ptr<Block> tunnelTop = std::make_unique<Block>();
  std::unique_ptr<Block> tunnelBottom = std::make_unique<Block>();
  std::unique_ptr<Block> mapBase = std::make_unique<Block>();    // a morph map, both halves
  std::unique_ptr<Block> mapTarget = std::make_unique<Block>();  // the map it morphs to
  std::unique_ptr<Block> caption = std::make_unique<Block>();    // intensities 0..31
  std::unique_ptr<Block> zoom = std::make_unique<Block>();
  std::unique_ptr<Block> table = std::make_unique<Block>();  // a translucency table
  std::vector<std::uint32_t> rgb = std::vector<std::uint32_t>(64000);
  std::uint8_t palette[768];
  std::uint16_t poolA = 0, poolB = 0;  // two pool buffers for FillSeg and CopySeg
  MixLights lights[401];
  unsigned frame = 0;  // moves the per-frame arguments on from call to call

  Fixture() {
    std::uint32_t x = 12345;
    auto next = [&] { return x = x * 1103515245u + 12345u, static_cast<std::uint8_t>(x >> 16); };
    for (auto* b : {texture.get(), picture.get(), other.get(), dest.get()})
      for (auto& v : *b) v = next();
    for (unsigned i = 0; i < 65536; ++i)
      (*sprite)[i] = (i % 131) > 20 && (i % 131) < 110 && (i / 131) % 17 > 2 ? next() : 255;
    for (auto& v : palette) v = next() & 63;
    BuildSineTables();
    WarpFieldFull(SegView{field->data(), 0}, 1718, 63549, 2100);
    SetSineAmplitude(90);
    Shared.WarpCut = 140;
    WarpField(SegView{field61->data(), 0}, 1718, 63549, 2100);
    BuildSineTables();
    for (int f = 0; f <= 400; ++f) lights[f] = MixLightsForFrame(f);
    BuildGlassTables(View(*rings));
    RippleHeights(View(*rings), View(*heights), 0);
    BuildTunnelTables({View(*tunnelTop), View(*tunnelBottom)});
    // Maps that wander smoothly over the texture, as the scene's do.
    for (unsigned e = 0; e < 32768; ++e) {
      const unsigned x = e % 320, y = e / 320;
      (*mapBase)[2 * e] = static_cast<std::uint8_t>(x * 4 / 5);
      (*mapBase)[2 * e + 1] = static_cast<std::uint8_t>(y * 2);
      (*mapTarget)[2 * e] = static_cast<std::uint8_t>(x / 2 + y);
      (*mapTarget)[2 * e + 1] = static_cast<std::uint8_t>(y * 3 - x / 4);
    }
    for (unsigned i = 0; i < kCaptionBytes; ++i)
      (*caption)[i] = i < 41 ? 0 : static_cast<std::uint8_t>(next() & 31);
    ResetPoolForTest();
    poolA = GetSeg(64000);
    poolB = GetSeg(64000);
  }
  static SegView View(Block& b, std::uint16_t base = 0) { return SegView{b.data(), base}; }
};

Fixture& Fix() {
  static Fixture fixture;
  return fixture;
}

struct Kernel {
  const char* name;
  std::int64_t pixels;  // pixels written per call
  Floor floor;
  void (*run)(Fixture&);
};

// One line per kernel: its name, the pixels one call writes, its floor, and one call.
const Kernel kKernels[] = {
    {"WarpField", 61 * 320, Table(5, 512),
     [](Fixture& f) {
       WarpField(Fixture::View(*f.dest), Shared.WarpPhaseA, Shared.WarpPhaseB, Shared.WarpPhaseC);
       AdvanceWarp();
     }},
    {"WarpFieldFull", 200 * 320, Table(5, 512),
     [](Fixture& f) {
       WarpFieldFull(Fixture::View(*f.dest), Shared.WarpPhaseA, Shared.WarpPhaseB,
                     Shared.WarpPhaseC);
       AdvanceWarp();
     }},
    {"DisplaceBand", 59 * 320, Table(1, 65536, 4),
     [](Fixture& f) {
       DisplaceBand(Fixture::View(*f.field61), Fixture::View(*f.texture),
                    Fixture::View(*f.dest, 20800), 224, 210);
     }},
    {"DimStrip", 23 * 256, Table(1, 256),
     [](Fixture& f) {
       DimStrip(Fixture::View(*f.texture), Fixture::View(*f.dest, 118 * 320), 132, 23,
                static_cast<std::uint8_t>(f.frame++));
     }},
    {"SubtractCrossFade", 64000, Table(1, 256, 2),
     [](Fixture& f) {
       SubtractCrossFade(Fixture::View(*f.other), Fixture::View(*f.picture), Fixture::View(*f.dest),
                         64000, static_cast<std::uint8_t>(f.frame++));
     }},
    {"BlurDim", 63999 - 128, Table(1, 256),
     [](Fixture& f) {
       BlurDim(Fixture::View(*f.picture), Fixture::View(*f.dest), 129,
               static_cast<std::uint8_t>(f.frame++ & 127));
     }},
    {"BumpTwoLights", 198 * 318, Table(1, 256),
     [](Fixture& f) {
       const MixLights& l = f.lights[f.frame++ % 401];
       BumpTwoLights(Fixture::View(*f.field), Fixture::View(*f.dest), l.x1, l.y1, l.x2, l.y2);
     }},
    {"KeyedBlit", 14934, Copy(),
     [](Fixture& f) {
       KeyedBlit(Fixture::View(*f.sprite), Fixture::View(*f.dest),
                 static_cast<std::uint16_t>(35 * 320 + 1 + f.frame++ % 181), 131, 14934, 320, 255);
     }},
    {"RippleHeights", 64000, Table(1, 256),
     [](Fixture& f) {
       RippleHeights(Fixture::View(*f.rings), Fixture::View(*f.dest),
                     static_cast<std::uint8_t>(f.frame++ * 8));
     }},
    {"Refract", 198 * 320, Table(1, 65536, 3),
     [](Fixture& f) {
       const auto t = static_cast<std::uint8_t>(f.frame++);
       Refract(Fixture::View(*f.heights), Fixture::View(*f.texture), Fixture::View(*f.dest), t,
               static_cast<std::uint8_t>(t + 42));
     }},
    {"ZoomRows", kCaptionBytes, Table(1, 8192),
     [](Fixture& f) {
       const auto z = static_cast<std::uint16_t>(9597 + 977 * (f.frame++ & 31));
       const std::uint32_t start = (65535u - z) * 160u;
       ZoomRows(Fixture::View(*f.caption), Fixture::View(*f.zoom), 0, 0,
                static_cast<std::uint16_t>(start >> 16), static_cast<std::uint16_t>(start), z,
                CaptionRows);
     }},
    {"BlurBlend", kCaptionBytes - 21, Table(1, 16384, 2),
     [](Fixture& f) {
       BlurBlend(Fixture::View(*f.caption), Fixture::View(*f.dest, 25600), Fixture::View(*f.table),
                 21, kCaptionBytes, 32, static_cast<std::uint8_t>(f.frame++ & 31));
     }},
    {"DrawTunnel", 64000, Table(1, 65536, 2),
     [](Fixture& f) {
       const auto t = static_cast<std::uint8_t>(f.frame++);
       const TunnelMap map{Fixture::View(*f.tunnelTop), Fixture::View(*f.tunnelBottom)};
       DrawTunnel(Fixture::View(*f.dest), map, Fixture::View(*f.texture), t,
                  static_cast<std::uint8_t>(3 * t));
     }},
    {"StretchBlit", 108 * 75, Table(1, 8192, 2),
     [](Fixture& f) {
       StretchBlit(Fixture::View(*f.sprite), Fixture::View(*f.dest),
                   static_cast<std::uint16_t>(60 * 320 + 100 + f.frame++ % 64), 108, 8100, 320, 256,
                   256, 255);
     }},
    {"MorphBlit", kMorphBytes, Table(1, 65536, 4),
     [](Fixture& f) {
       MorphBlit(Fixture::View(*f.sprite), Fixture::View(*f.mapBase),
                 Fixture::View(*f.mapBase, 64000), Fixture::View(*f.mapTarget),
                 Fixture::View(*f.mapTarget, 64000), Fixture::View(*f.dest),
                 static_cast<std::uint8_t>(f.frame++), 4, 2);
     }},
    {"WarpBlit", 198 * 256, Table(1, 65536, 4),
     [](Fixture& f) {
       WarpBlit(Fixture::View(*f.field), Fixture::View(*f.sprite), Fixture::View(*f.picture),
                Fixture::View(*f.dest), static_cast<std::uint8_t>(f.frame++), 36);
     }},
    {"FadePalette", 768, Table(1, 256),
     [](Fixture& f) { FadePalette(static_cast<std::uint16_t>(f.frame++)); }},
    {"WhitenPalette", 768, Table(1, 256),
     [](Fixture& f) { WhitenPalette(static_cast<std::uint16_t>(f.frame++)); }},
    // The palette upload that both fades end in, alone: most of their time.
    {"SendPalette", 768, Copy(), [](Fixture& f) { SendPalette(f.palette); }},
    {"FillSeg", 64000, Fill(), [](Fixture& f) { FillSeg(f.poolA, 64000, 0); }},
    {"CopySeg", 64000, Copy(), [](Fixture& f) { CopySeg(f.poolA, f.poolB, 16000); }},
    {"FrameToRgb", 64000, Table(1, 1024, 1, 4),
     [](Fixture& f) { FrameToRgb(f.picture->data(), f.palette, f.rgb.data(), 320 * 4); }},
};

void Count(benchmark::State& state, std::int64_t pixels) {
  state.counters["ns_per_pixel"] =
      benchmark::Counter(static_cast<double>(state.iterations() * pixels),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void RunKernel(benchmark::State& state, const Kernel* k, bool baseline) {
#if DEMO_X86_DISPATCH
  Avx2TurnedOff() = baseline;
#else
  (void)baseline;
#endif
  Fixture& f = Fix();
  BuildSineTables();
  Shared.WarpPhaseA = 1718, Shared.WarpPhaseB = 63549, Shared.WarpPhaseC = 2100;
  for (auto _ : state) {
    k->run(f);
    benchmark::ClobberMemory();
  }
  Count(state, k->pixels);
#if DEMO_X86_DISPATCH
  Avx2TurnedOff() = false;
#endif
}

// Independent reads per pixel: each index comes from the pixel's source bytes and the read
// number, never from an earlier read. The loop is kept from turning into vector code only by the
// reads themselves, as in the kernels.
template <int Reads, int Streams, typename Out>
__attribute__((noinline)) void TableLoop(const std::uint8_t* const* src,
                                         const Out* __restrict table, unsigned mask,
                                         Out* __restrict out, std::int64_t n) {
  const std::uint8_t* __restrict s0 = src[0];
  const std::uint8_t* __restrict s1 = src[1];
  const std::uint8_t* __restrict s2 = src[2];
  const std::uint8_t* __restrict s3 = src[3];
  for (std::int64_t i = 0; i < n; ++i) {
    unsigned base = s0[i];
    if constexpr (Streams >= 2) base |= static_cast<unsigned>(s1[i]) << 8;
    if constexpr (Streams >= 3) base ^= s2[i];
    if constexpr (Streams >= 4) base ^= static_cast<unsigned>(s3[i]) << 8;
    Out acc = 0;
    for (int r = 0; r < Reads; ++r) acc ^= table[(base + 97u * r) & mask];
    out[i] = acc;
  }
}

// Every floor shape up to eight reads and four source streams, so a new kernel's line needs
// no other change here.
constexpr int kMaxReads = 8, kMaxStreams = 4;

template <typename Out, int... I>
constexpr auto TableLoops(std::integer_sequence<int, I...>) {
  using Loop = void (*)(const std::uint8_t* const*, const Out*, unsigned, Out*, std::int64_t);
  return std::array<Loop, sizeof...(I)>{
      &TableLoop<I / kMaxStreams + 1, I % kMaxStreams + 1, Out>...};
}

template <typename Out>
void DispatchTable(const Floor& fl, const std::uint8_t* const* src, const Out* table, Out* out,
                   std::int64_t n) {
  static constexpr auto loops =
      TableLoops<Out>(std::make_integer_sequence<int, kMaxReads * kMaxStreams>{});
  if (fl.reads < 1 || fl.reads > kMaxReads || fl.streams < 1 || fl.streams > kMaxStreams)
    std::abort();
  loops[(fl.reads - 1) * kMaxStreams + (fl.streams - 1)](src, table,
                                                         fl.tableBytes / sizeof(Out) - 1, out, n);
}

void RunFloor(benchmark::State& state, const Kernel* k) {
  Fixture& f = Fix();
  const Floor& fl = k->floor;
  const auto n = k->pixels;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(n) * 4);
  std::vector<std::uint8_t> table(fl.tableBytes ? fl.tableBytes : 1);
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i * 7);
  const std::uint8_t* src[4] = {f.texture->data(), f.picture->data(), f.other->data(),
                                f.field->data()};
  for (auto _ : state) {
    switch (fl.kind) {
      case FloorKind::Memset:
        std::memset(f.dest->data(), static_cast<int>(state.iterations() & 1), n);
        break;
      case FloorKind::Memcpy:
        std::memcpy(f.dest->data(), f.picture->data(), n);
        break;
      case FloorKind::Table:
        if (fl.storeBytes == 4)
          DispatchTable(fl, src, reinterpret_cast<const std::uint32_t*>(table.data()),
                        reinterpret_cast<std::uint32_t*>(out.data()), n);
        else
          DispatchTable(fl, src, table.data(), out.data(), n);
        break;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  Count(state, n);
}

const bool registered = [] {
  for (const Kernel& k : kKernels) {
    benchmark::RegisterBenchmark((std::string("KernelFloor/kernel/") + k.name).c_str(), RunKernel,
                                 &k, false);
    // The same kernel held to the forms every x86-64 has, where the program picks wider ones.
    benchmark::RegisterBenchmark((std::string("KernelFloor/baseline/") + k.name).c_str(), RunKernel,
                                 &k, true);
    benchmark::RegisterBenchmark((std::string("KernelFloor/floor/") + k.name).c_str(), RunFloor,
                                 &k);
  }
  return true;
}();
}  // namespace
