// SPDX-License-Identifier: MIT
// Every per-pixel kernel beside its floor, measured in the same run: the least work that makes
// the kernel's reads and stores on this machine, done the fastest way the processor allows.
//   - Copies and fills: memcpy and memset of the same bytes.
//   - Byte arithmetic (strip, cross-fade, blur, shading, the palette fades): the source streams
//     read and the result stored, in the widest vectors the processor has.
//   - Look-ups in a table that fits registers (the warp fields' 512 bytes, the ripple profile's
//     256): byte permutes of the table held in registers, where the processor has AVX-512 VBMI
//     (elsewhere, as the larger tables), with the warp fields' second read depending on the
//     first as the kernel's does.
//   - Look-ups in a larger table: a plain scalar loop over indices made beforehand, eight
//     look-ups to one 64-bit store (faster here than a store a byte). For the 64 KiB textures
//     (refraction, tunnel, morph, warped blit, band) the indices are the kernel's own, read back
//     from a run of it over textures that hold their own coordinates, so the floor meets the
//     texture's cache lines in the kernel's order; for the caption's, the picture's and the
//     translucency table's, which fit the first-level cache, they are random.
//
// Each kernel is one line of kKernels below; bench/kernel_table.sh prints the run as a table.
// Kernels that choose a wider form at run time are also timed held to the AVX2 forms (no
// AVX-512) and to the baseline ones (SSE2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernels/byte_permute.hpp"
#include "kernels/caption.hpp"
#include "kernels/keyed_blit.hpp"
#include "kernels/palette.hpp"
#include "kernels/stretch_blit.hpp"
#include "kernels/tunnel.hpp"
#include "kernels/warp.hpp"
#include "machine/cpu_features.hpp"
#include "machine/display.hpp"
#include "machine/frame_rgb.hpp"
#include "scenes/scene_fx.hpp"
#include "scenes/scene_glass.hpp"
#include "scenes/scene_mix.hpp"
#include "scenes/scene_oma.hpp"
#include "scenes/scene_oma_warp.hpp"
#include "services/segment_pool.hpp"

namespace {
struct Fixture;

// What a floor does per pixel.
enum class FloorKind { Memset, Memcpy, Streams, Lookups };

struct Floor {
  FloorKind kind;
  int count = 1;            // Streams: source bytes a pixel; Lookups: reads a pixel, each
                            // depending on the one before
  unsigned tableBytes = 0;  // Lookups: the table's size
  int entryBytes = 1;       // Lookups: bytes of a table entry, stored whole
  // Lookups in a 64 KiB texture: the fixture's block the kernel reads its texels from.
  std::unique_ptr<Block> Fixture::*texture = nullptr;
};

constexpr Floor Fill() { return {FloorKind::Memset}; }
constexpr Floor Copy() { return {FloorKind::Memcpy}; }
constexpr Floor Streams(int n) { return {FloorKind::Streams, n}; }
constexpr Floor Lookups(int reads, unsigned bytes, int entryBytes = 1) {
  return {FloorKind::Lookups, reads, bytes, entryBytes};
}
constexpr Floor TexelLookups(std::unique_ptr<Block> Fixture::*texture) {
  return {FloorKind::Lookups, 1, 65536, 1, texture};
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
    {"WarpField", 61 * 320, Lookups(2, 512),
     [](Fixture& f) {
       WarpField(Fixture::View(*f.dest), Shared.WarpPhaseA, Shared.WarpPhaseB, Shared.WarpPhaseC);
       AdvanceWarp();
     }},
    {"WarpFieldFull", 200 * 320, Lookups(2, 512),
     [](Fixture& f) {
       WarpFieldFull(Fixture::View(*f.dest), Shared.WarpPhaseA, Shared.WarpPhaseB,
                     Shared.WarpPhaseC);
       AdvanceWarp();
     }},
    {"DisplaceBand", 59 * 320, TexelLookups(&Fixture::texture),
     [](Fixture& f) {
       DisplaceBand(Fixture::View(*f.field61), Fixture::View(*f.texture),
                    Fixture::View(*f.dest, 20800), 224, 210);
     }},
    {"DimStrip", 23 * 256, Streams(1),
     [](Fixture& f) {
       DimStrip(Fixture::View(*f.texture), Fixture::View(*f.dest, 118 * 320), 132, 23,
                static_cast<std::uint8_t>(f.frame++));
     }},
    {"SubtractCrossFade", 64000, Streams(2),
     [](Fixture& f) {
       SubtractCrossFade(Fixture::View(*f.other), Fixture::View(*f.picture), Fixture::View(*f.dest),
                         64000, static_cast<std::uint8_t>(f.frame++));
     }},
    {"BlurDim", 63999 - 128, Streams(1),
     [](Fixture& f) {
       BlurDim(Fixture::View(*f.picture), Fixture::View(*f.dest), 129,
               static_cast<std::uint8_t>(f.frame++ & 127));
     }},
    {"BumpTwoLights", 198 * 318, Streams(1),
     [](Fixture& f) {
       const MixLights& l = f.lights[f.frame++ % 401];
       BumpTwoLights(Fixture::View(*f.field), Fixture::View(*f.dest), l.x1, l.y1, l.x2, l.y2);
     }},
    {"KeyedBlit", 14934, Copy(),
     [](Fixture& f) {
       KeyedBlit(Fixture::View(*f.sprite), Fixture::View(*f.dest),
                 static_cast<std::uint16_t>(35 * 320 + 1 + f.frame++ % 181), 131, 14934, 320, 255);
     }},
    {"RippleHeights", 64000, Lookups(1, 256),
     [](Fixture& f) {
       RippleHeights(Fixture::View(*f.rings), Fixture::View(*f.dest),
                     static_cast<std::uint8_t>(f.frame++ * 8));
     }},
    {"Refract", 198 * 320, TexelLookups(&Fixture::texture),
     [](Fixture& f) {
       const auto t = static_cast<std::uint8_t>(f.frame++);
       Refract(Fixture::View(*f.heights), Fixture::View(*f.texture), Fixture::View(*f.dest), t,
               static_cast<std::uint8_t>(t + 42));
     }},
    {"ZoomRows", kCaptionBytes, Lookups(1, 8192),
     [](Fixture& f) {
       const auto z = static_cast<std::uint16_t>(9597 + 977 * (f.frame++ & 31));
       const std::uint32_t start = (65535u - z) * 160u;
       ZoomRows(Fixture::View(*f.caption), Fixture::View(*f.zoom), 0, 0,
                static_cast<std::uint16_t>(start >> 16), static_cast<std::uint16_t>(start), z,
                CaptionRows);
     }},
    {"BlurBlend", kCaptionBytes - 21, Lookups(1, 16384),
     [](Fixture& f) {
       BlurBlend(Fixture::View(*f.caption), Fixture::View(*f.dest, 25600), Fixture::View(*f.table),
                 21, kCaptionBytes, 32, static_cast<std::uint8_t>(f.frame++ & 31));
     }},
    {"DrawTunnel", 64000, TexelLookups(&Fixture::texture),
     [](Fixture& f) {
       const auto t = static_cast<std::uint8_t>(f.frame++);
       const TunnelMap map{Fixture::View(*f.tunnelTop), Fixture::View(*f.tunnelBottom)};
       DrawTunnel(Fixture::View(*f.dest), map, Fixture::View(*f.texture), t,
                  static_cast<std::uint8_t>(3 * t));
     }},
    {"StretchBlit", 108 * 75, Lookups(1, 8192),
     [](Fixture& f) {
       StretchBlit(Fixture::View(*f.sprite), Fixture::View(*f.dest),
                   static_cast<std::uint16_t>(60 * 320 + 100 + f.frame++ % 64), 108, 8100, 320, 256,
                   256, 255);
     }},
    {"MorphBlit", kMorphBytes, TexelLookups(&Fixture::sprite),
     [](Fixture& f) {
       MorphBlit(Fixture::View(*f.sprite), Fixture::View(*f.mapBase),
                 Fixture::View(*f.mapBase, 64000), Fixture::View(*f.mapTarget),
                 Fixture::View(*f.mapTarget, 64000), Fixture::View(*f.dest),
                 static_cast<std::uint8_t>(f.frame++), 4, 2);
     }},
    {"WarpBlit", 198 * 256, TexelLookups(&Fixture::sprite),
     [](Fixture& f) {
       WarpBlit(Fixture::View(*f.field), Fixture::View(*f.sprite), Fixture::View(*f.picture),
                Fixture::View(*f.dest), static_cast<std::uint8_t>(f.frame++), 36);
     }},
    {"FadePalette", 768, Streams(1),
     [](Fixture& f) { FadePalette(static_cast<std::uint16_t>(f.frame++)); }},
    {"WhitenPalette", 768, Streams(1),
     [](Fixture& f) { WhitenPalette(static_cast<std::uint16_t>(f.frame++)); }},
    // The palette upload that both fades end in, alone: most of their time.
    {"SendPalette", 768, Copy(), [](Fixture& f) { SendPalette(f.palette); }},
    {"FillSeg", 64000, Fill(), [](Fixture& f) { FillSeg(f.poolA, 64000, 0); }},
    {"CopySeg", 64000, Copy(), [](Fixture& f) { CopySeg(f.poolA, f.poolB, 16000); }},
    {"FrameToRgb", 64000, Lookups(1, 1024, 4),
     [](Fixture& f) { FrameToRgb(f.picture->data(), f.palette, f.rgb.data(), 320 * 4); }},
};

void Count(benchmark::State& state, std::int64_t pixels) {
  state.counters["ns_per_pixel"] =
      benchmark::Counter(static_cast<double>(state.iterations() * pixels),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The forms a kernel is timed in: the widest the processor has, and held to narrower ones.
enum class Form { Widest, Avx2, Baseline };

void Hold(Form form) {
#if DEMO_X86_DISPATCH
  Avx512VbmiTurnedOff() = form != Form::Widest;
  Avx2TurnedOff() = form == Form::Baseline;
#else
  (void)form;
#endif
}

void RunKernel(benchmark::State& state, const Kernel* k, Form form) {
  Hold(form);
  Fixture& f = Fix();
  BuildSineTables();
  Shared.WarpPhaseA = 1718, Shared.WarpPhaseB = 63549, Shared.WarpPhaseC = 2100;
  for (auto _ : state) {
    k->run(f);
    benchmark::ClobberMemory();
  }
  Count(state, k->pixels);
  Hold(Form::Widest);
}

// --- The floors ---

#if DEMO_X86_DISPATCH
#define DEMO_STREAM_TARGET [[gnu::target("avx2")]]
#else
#define DEMO_STREAM_TARGET
#endif

// Byte arithmetic at its least: every source byte read, one byte stored, in vector lanes.
template <int Streams>
DEMO_STREAM_TARGET __attribute__((noinline)) void StreamLoop(const std::uint8_t* const* src,
                                                             std::uint8_t* __restrict out,
                                                             std::int64_t n) {
  const std::uint8_t* __restrict s0 = src[0];
  const std::uint8_t* __restrict s1 = src[1];
  for (std::int64_t i = 0; i < n; ++i) out[i] = Streams == 1 ? s0[i] : s0[i] ^ s1[i];
}

// Eight look-ups to one 64-bit store; with two reads a pixel, the second index is the first
// read's value plus the pixel's second index.
template <int Reads>
__attribute__((noinline)) void LookupLoop(const std::uint8_t* table, unsigned mask,
                                          const std::uint16_t* __restrict first,
                                          const std::uint16_t* __restrict second,
                                          std::uint8_t* __restrict out, std::int64_t n) {
  static_assert(std::endian::native == std::endian::little);
  std::int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word = 0;
    for (int j = 0; j < 8; ++j) {
      unsigned v = table[first[i + j]];
      if constexpr (Reads == 2) v = table[(v + second[i + j]) & mask];
      word |= std::uint64_t{v} << (8 * j);
    }
    std::memcpy(out + i, &word, 8);
  }
  for (; i < n; ++i) {
    unsigned v = table[first[i]];
    if constexpr (Reads == 2) v = table[(v + second[i]) & mask];
    out[i] = static_cast<std::uint8_t>(v);
  }
}

__attribute__((noinline)) void WordLookupLoop(const std::uint32_t* table,
                                              const std::uint16_t* __restrict at,
                                              std::uint32_t* __restrict out, std::int64_t n) {
  for (std::int64_t i = 0; i < n; ++i) out[i] = table[at[i]];
}

#if DEMO_X86_DISPATCH
// The same reads of a 256- or 512-byte table as byte permutes, 64 pixels at a time: the low
// bytes of the indices from one stream, bit 8 from a mask made beforehand.
template <int Reads>
[[DEMO_VBMI_TARGET]] __attribute__((noinline)) void PermuteLoop(
    const std::uint8_t* table, unsigned tableBytes, const std::uint8_t* first,
    const __mmask64* firstHigh, const __mmask64* secondHigh, std::uint8_t* out, std::int64_t n) {
  if (tableBytes == 256) {
    PermuteTable<4> t;
    t.Load(table);
    for (std::int64_t i = 0; i < n; i += 64)
      _mm512_storeu_si512(out + i, Look256(t, _mm512_loadu_si512(first + i)));
    return;
  }
  PermuteTable<8> t;
  t.Load(table);
  for (std::int64_t i = 0, v = 0; i < n; i += 64, ++v) {
    __m512i r = Look512(t, _mm512_loadu_si512(first + i), firstHigh[v]);
    if constexpr (Reads == 2) r = Look512(t, r, secondHigh[v]);
    _mm512_storeu_si512(out + i, r);
  }
}
#endif

// A kernel's texel offsets in a 64 KiB texture, in the order of the pixels it stores, read back
// from runs of the kernel over textures that hold their own column and row (never 0, so a
// keyed kernel stores every texel it reads; columns and rows 0 read as 1, the same cache line
// and the next). Pixels it stores without a read (the band's black edges) have none.
std::vector<std::uint16_t> KernelTexelOffsets(const Kernel& k, Fixture& f) {
  Block& texture = *(f.*(k.floor.texture));
  const auto keptTexture = std::make_unique<Block>(texture),
             keptDest = std::make_unique<Block>(*f.dest);
  const unsigned keptFrame = f.frame;
  const auto column = std::make_unique<Block>(), row = std::make_unique<Block>();
  for (Block* coordinate : {column.get(), row.get()}) {
    for (unsigned o = 0; o < 65536; ++o)
      texture[o] =
          static_cast<std::uint8_t>(std::max(1u, coordinate == column.get() ? o & 255 : o >> 8));
    f.dest->fill(0);
    f.frame = keptFrame;
    k.run(f);
    *coordinate = *f.dest;
  }
  texture = *keptTexture;
  *f.dest = *keptDest;
  f.frame = keptFrame;
  std::vector<std::uint16_t> at;
  for (unsigned o = 0; o < 65536; ++o)
    if ((*column)[o] != 0) at.push_back(static_cast<std::uint16_t>((*row)[o] << 8 | (*column)[o]));
  return at;
}

// What a floor reads, made once a kernel: the table and the indices of its look-ups (random
// ones, or a texture kernel's own), and for the permutes the indices' low bytes and bit 8.
struct FloorData {
  std::vector<std::uint8_t> ownTable;
  const std::uint8_t* table = nullptr;
  std::vector<std::uint16_t> first, second;
  std::int64_t reads = 0;  // look-ups a call; the kernel's other pixels are stored without one
  bool permute = false;
  std::string label;
#if DEMO_X86_DISPATCH
  std::vector<std::uint8_t> low;
  std::vector<__mmask64> firstHigh, secondHigh;
#endif
};

FloorData MakeFloorData(const Kernel& k, Fixture& f) {
  const Floor& fl = k.floor;
  FloorData d;
  d.reads = k.pixels;
  switch (fl.kind) {
    case FloorKind::Memset:
      d.label = "memset";
      return d;
    case FloorKind::Memcpy:
      d.label = "memcpy";
      return d;
    case FloorKind::Streams:
      d.label = std::to_string(fl.count) + (fl.count == 1 ? " stream" : " streams");
      return d;
    case FloorKind::Lookups:
      break;
  }
  std::uint32_t x = 99;
  const unsigned entries = fl.tableBytes / static_cast<unsigned>(fl.entryBytes);
  const auto next = [&] { return x = x * 1103515245u + 12345u, (x >> 8) & (entries - 1); };
  if (fl.texture) {
    d.first = KernelTexelOffsets(k, f);
    d.reads = static_cast<std::int64_t>(d.first.size());
    d.table = (f.*(fl.texture))->data();
  } else {
    d.ownTable.resize(fl.tableBytes);
    for (std::size_t i = 0; i < d.ownTable.size(); ++i)
      d.ownTable[i] = static_cast<std::uint8_t>(i * 7);
    d.table = d.ownTable.data();
    for (std::int64_t i = 0; i < k.pixels + 64; ++i) d.first.push_back(next());
  }
  for (std::int64_t i = 0; i < k.pixels + 64; ++i) d.second.push_back(next());
#if DEMO_X86_DISPATCH
  d.permute = HasAvx512Vbmi() && fl.tableBytes <= 512;
  if (d.permute) {
    d.low.resize(d.first.size());
    d.firstHigh.resize(d.first.size() / 64 + 1);
    d.secondHigh.resize(d.first.size() / 64 + 1);
    for (std::size_t i = 0; i < d.first.size(); ++i) {
      d.low[i] = static_cast<std::uint8_t>(d.first[i]);
      d.firstHigh[i / 64] |= std::uint64_t{d.first[i] >> 8 & 1u} << (i % 64);
      d.secondHigh[i / 64] |= std::uint64_t{d.second[i] >> 8 & 1u} << (i % 64);
    }
  }
#endif
  const unsigned kib = fl.tableBytes / 1024;
  d.label = std::to_string(fl.count) + (fl.count == 1 ? " read, " : " reads, ") +
            (kib ? std::to_string(kib) + " KiB" : std::to_string(fl.tableBytes) + " B") +
            (d.permute    ? ", permutes"
             : fl.texture ? ", its own offsets"
                          : "");
  return d;
}

void RunFloor(benchmark::State& state, const Kernel* k) {
  Fixture& f = Fix();
  const Floor& fl = k->floor;
  const auto n = k->pixels;
  static std::vector<std::unique_ptr<FloorData>> made(std::size(kKernels));
  auto& data = made[static_cast<std::size_t>(k - kKernels)];
  if (!data) data = std::make_unique<FloorData>(MakeFloorData(*k, f));
  const FloorData& d = *data;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(n) * 4 + 64);
  const std::uint8_t* src[2] = {f.texture->data(), f.picture->data()};
  state.SetLabel(d.label);
  for (auto _ : state) {
    switch (fl.kind) {
      case FloorKind::Memset:
        std::memset(f.dest->data(), static_cast<int>(state.iterations() & 1), n);
        break;
      case FloorKind::Memcpy:
        std::memcpy(f.dest->data(), f.picture->data(), n);
        break;
      case FloorKind::Streams:
        (fl.count == 1 ? StreamLoop<1> : StreamLoop<2>)(src, out.data(), n);
        break;
      case FloorKind::Lookups:
#if DEMO_X86_DISPATCH
        if (d.permute) {
          (fl.count == 1 ? PermuteLoop<1> : PermuteLoop<2>)(d.table, fl.tableBytes, d.low.data(),
                                                            d.firstHigh.data(), d.secondHigh.data(),
                                                            out.data(), n);
          break;
        }
#endif
        if (fl.entryBytes == 4) {
          WordLookupLoop(reinterpret_cast<const std::uint32_t*>(d.table), d.first.data(),
                         reinterpret_cast<std::uint32_t*>(out.data()), n);
          break;
        }
        (fl.count == 1 ? LookupLoop<1> : LookupLoop<2>)(d.table, fl.tableBytes - 1, d.first.data(),
                                                        d.second.data(), out.data(), d.reads);
        std::memset(out.data() + d.reads, 0, static_cast<std::size_t>(n - d.reads));
        break;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  Count(state, n);
}

const bool registered = [] {
  for (const Kernel& k : kKernels) {
    const std::string name = k.name;
    benchmark::RegisterBenchmark(("KernelFloor/kernel/" + name).c_str(), RunKernel, &k,
                                 Form::Widest);
    // The same kernel held to narrower forms, where the program picks wider ones.
    benchmark::RegisterBenchmark(("KernelFloor/avx2/" + name).c_str(), RunKernel, &k, Form::Avx2);
    benchmark::RegisterBenchmark(("KernelFloor/baseline/" + name).c_str(), RunKernel, &k,
                                 Form::Baseline);
    benchmark::RegisterBenchmark(("KernelFloor/floor/" + name).c_str(), RunFloor, &k);
  }
  return true;
}();
}  // namespace
