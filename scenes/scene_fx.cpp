#include "scenes/scene_fx.hpp"

#include <cmath>

#include "kernels/real_math.hpp"
#include "kernels/seg_span.hpp"
#include "kernels/warp.hpp"
#include "platform/display.hpp"
#include "platform/keyboard.hpp"
#include "platform/pacing.hpp"
#include "services/data_files.hpp"
#include "services/segment_pool.hpp"

namespace {
constexpr int kRowBytes = kScreenWidth;
constexpr std::uint16_t kTextureRequest = 65535;       // the buffer itself is a whole block

// The band: origin at display row 65; rows 1..59 are drawn.
constexpr std::uint16_t kBandOrigin = 65 * kRowBytes;
constexpr int kBandRows = 59;
// Leading and main spans share the first 280 pixels of a row (columns 319..40); the trailing
// span is the last 40. Each edge span closes after ten pixels whose column lands in the lower
// half of the texture, which is what trims the band to a picture with black margins.
constexpr int kTrailingColumns = 40;
constexpr int kEdgeCount = 10;
constexpr std::uint8_t kBandStartU = 224;  // -32 as a signed byte

// The strip: display rows 118..140, columns 32..287, from picture rows 132..154.
constexpr std::uint16_t kStripOrigin = 118 * kRowBytes;
constexpr int kStripColumn = 32;
constexpr int kStripWidth = 256;
constexpr std::uint16_t kStripFirstRow = 132;
constexpr std::uint16_t kStripRows = 23;

constexpr std::int32_t kBandFrames = 700;
constexpr std::int32_t kRampFrames = 512;  // the ramp's step climbs F >> 3 up to 63
constexpr std::int32_t kFadeFrames = 256;  // strip, cross-fade and blur-out each
constexpr std::uint8_t kFullStep = 63;

inline std::uint8_t Low(std::int32_t v) { return static_cast<std::uint8_t>(v & 255); }
}  // namespace

void GreyRamp(std::uint8_t step) {
  SelectPaletteWrite(0);
  std::uint16_t acc = 0;
  for (int k = 0; k < 256; ++k) {
    const auto grey = static_cast<std::uint8_t>(acc >> 8);
    SendPaletteByte(grey);
    SendPaletteByte(grey);
    SendPaletteByte(grey);
    acc = static_cast<std::uint16_t>(acc + step);
  }
}

void DisplaceBand(SegView field, SegView picture, SegView band, std::uint8_t startU,
                  std::uint8_t startV) {
  // Field rows r - 1, r and r + 1 side by side: the neighbours of the first and last column
  // are read across the row ends, as in the linear field buffer.
  std::uint8_t g[3 * kRowBytes];
  std::uint8_t out[kRowBytes];
  for (int r = kBandRows; r >= 1; --r) {
    ReadSpan(field, static_cast<std::uint16_t>(kRowBytes * (r - 1)), g, 3 * kRowBytes);
    const unsigned bv = static_cast<std::uint8_t>(startV + kBandRows - r);
    const std::uint8_t* here = g + kRowBytes;
    const std::uint8_t* above = g;
    const std::uint8_t* below = g + 2 * kRowBytes;
    const auto u = [&](int x) -> unsigned {
      return static_cast<std::uint8_t>(startU + kRowBytes - x + here[x - 1] - here[x + 1]);
    };
    const auto texel = [&](int x, unsigned uu) {
      const unsigned vv = static_cast<std::uint8_t>(bv + above[x] - below[x]);
      return picture[static_cast<std::uint16_t>(vv << 8 | uu)];
    };

    int x = kRowBytes - 1;
    for (int counted = 0; x >= kTrailingColumns && counted < kEdgeCount; --x) {
      out[x] = 0;
      if (u(x) < 128) ++counted;
    }
    for (; x >= kTrailingColumns; --x) out[x] = texel(x, u(x));
    for (int counted = 0; x >= 0; --x) {
      const unsigned uu = u(x);
      if (uu >= 128) {
        out[x] = texel(x, uu);
      } else {
        out[x] = 0;
        if (++counted == kEdgeCount) {
          for (; x >= 0; --x) out[x] = 0;
          break;
        }
      }
    }
    WriteSpan(band, static_cast<std::uint16_t>(kRowBytes * r), out, kRowBytes);
  }
}

void DimStrip(SegView picture, SegView strip, std::uint16_t firstRow, std::uint16_t rows,
              std::uint8_t level) {
  for (unsigned j = 0; j < rows; ++j) {
    const auto from = static_cast<std::uint16_t>((firstRow + j) * kStripWidth);
    const auto to = static_cast<std::uint16_t>(j * kRowBytes + kStripColumn);
    for (unsigned i = 0; i < kStripWidth; ++i) {
      const int t = picture[static_cast<std::uint16_t>(from + i)];
      strip[static_cast<std::uint16_t>(to + i)] = static_cast<std::uint8_t>(t > level ? t - level : 0);
    }
  }
}

void SubtractCrossFade(SegView old, SegView fresh, SegView destination, std::uint16_t count,
                       std::uint8_t f) {
  const int g = 255 - f;
  for (std::uint16_t i = 0; i < count; ++i) {
    const int a = old[i] - f, b = fresh[i] - g;
    destination[i] = static_cast<std::uint8_t>((a > 0 ? a : 0) + (b > 0 ? b : 0));
  }
}

void BlurDim(SegView source, SegView destination, std::uint8_t w, std::uint8_t level) {
  // Only odd widths from 1 are passed; a zero width would divide by zero.
  if (w == 0) return;
  const int h = (w - 1) / 2;
  unsigned sum = 0;
  for (int k = 0; k < w; ++k) sum += source[static_cast<std::uint16_t>(k)];
  // The window over p is p - h + 1 .. p + h + 1: one byte right of centre.
  for (int p = h; p <= 63998 - h; ++p) {
    sum += source[static_cast<std::uint16_t>(p + h + 1)];
    sum -= source[static_cast<std::uint16_t>(p - h)];
    const int mean = static_cast<int>(sum / w) - level;
    destination[static_cast<std::uint16_t>(p)] = static_cast<std::uint8_t>(mean > 0 ? mean : 0);
  }
}

std::uint8_t BandAmplitude(std::int32_t f) {
  const long double m = 63.5L + 63.5L * std::cos(static_cast<long double>(f) / 256.0L);
  return static_cast<std::uint8_t>(RoundHalfEven(m));
}

std::int32_t BlurHalfWidth(std::int32_t f) {
  return RoundHalfEven(63.5L + 63.5L * SinPiRatio(static_cast<long double>(f) + 384.0L, 256.0L));
}

namespace {
// The scene's buffers, held from its set-up to its tear-down.
struct FxBuffers {
  std::uint16_t picture, field, texture;
};

FxBuffers SetUpFx() {
  BuildSineTables();
  WarpCut = 140;
  LoadPalette("grey.col");
  FxBuffers b;
  b.picture = GetSeg(kScreenBytes);
  b.field = GetSeg(kScreenBytes);
  b.texture = GetSeg(kTextureRequest);
  FillSeg(b.picture, kScreenBytes, 0);
  FillSeg(Screen, kScreenBytes, 0);
  LoadRaw(b.texture, kTextureRequest, "trumfx.raw");
  Seg(b.texture)[65535] = 0;
  return b;
}

// Unpaced: the palette changes between frames, without a retrace wait.
void RunWarpBand(const FxBuffers& b) {
  const SegView field = Seg(b.field), texture = Seg(b.texture);
  FrameCount = 0;
  GreyRamp(0);
  for (;;) {
    WarpField(field, WarpPhaseA, WarpPhaseB, WarpPhaseC);
    DisplaceBand(field, texture, Seg(Screen) + kBandOrigin, kBandStartU,
                 static_cast<std::uint8_t>(WarpCut + 70));
    AdvanceWarp();
    SetSineAmplitude(BandAmplitude(FrameCount));
    if (FrameCount < kRampFrames) GreyRamp(static_cast<std::uint8_t>(FrameCount >> 3));
    ++FrameCount;
    EndFrame();
    if (FrameCount == kBandFrames || EscReleased()) break;
  }
}

// The picture turned end for end rises out of black below the band.
void RunStrip(const FxBuffers& b) {
  FrameCount = 0;
  GreyRamp(kFullStep);
  ReverseBlock(b.texture, kTextureRequest);
  for (;;) {
    DimStrip(Seg(b.texture), Seg(Screen) + kStripOrigin, kStripFirstRow, kStripRows,
             Low(255 - FrameCount));
    WaitRetrace();
    ++FrameCount;
    if (FrameCount == kFadeFrames || EscReleased()) break;
  }
}

// From a snapshot of the display to the full-screen picture.
void RunCrossFade(const FxBuffers& b) {
  CopySeg(Screen, b.field, kScreenUnits);
  LoadRaw(b.picture, kScreenBytes, "Scr.raw");
  FrameCount = 0;
  for (;;) {
    SubtractCrossFade(Seg(b.field), Seg(b.picture), Seg(Screen), kScreenBytes, Low(FrameCount));
    WaitRetrace();
    ++FrameCount;
    if (FrameCount == kFadeFrames || EscReleased()) break;
  }
}

// The box widens from 1 to 255 pixels while the level darkens the picture to black.
void RunBlurOut(const FxBuffers& b) {
  FrameCount = 0;
  for (;;) {
    const std::int32_t n = BlurHalfWidth(FrameCount);
    BlurDim(Seg(b.picture), Seg(Screen), static_cast<std::uint8_t>(2 * n + 1), Low(FrameCount));
    WaitRetrace();
    ++FrameCount;
    if (FrameCount == kFadeFrames || EscReleased()) break;
  }
}

void TearDownFx(const FxBuffers& b) {
  FreeSeg(b.texture);
  FreeSeg(b.field);
  FreeSeg(b.picture);
}
}  // namespace

void SceneFx() {
  const FxBuffers b = SetUpFx();
  RunWarpBand(b);
  RunStrip(b);
  RunCrossFade(b);
  RunBlurOut(b);
  TearDownFx(b);
}
