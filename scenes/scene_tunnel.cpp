// SPDX-License-Identifier: MIT
#include "scenes/scene_tunnel.hpp"

#include "kernels/caption.hpp"
#include "kernels/sway.hpp"
#include "kernels/tunnel.hpp"
#include "kernels/warp.hpp"
#include "machine/display.hpp"
#include "machine/display_events.hpp"
#include "machine/keyboard.hpp"
#include "machine/pacing.hpp"
#include "kernels/palette.hpp"
#include "services/data_files.hpp"
#include "services/segment_pool.hpp"

namespace {
constexpr std::uint16_t kSpriteRequest = 8108;
constexpr std::uint16_t kSpriteBytes = kTunnelSpriteWidth * kTunnelSpriteHeight;  // 8100
constexpr std::uint16_t kTextureRequest = 65535;  // the buffer itself is a whole block
constexpr std::uint16_t kScreenCentre = kScreenHeight / 2 * kScreenWidth + kScreenWidth / 2;

// The flight: from distance 3048 in steps of 8 to 128, where the picture has its own size.
constexpr std::int16_t kFarDistance = 3048;
constexpr std::int16_t kApproachStep = 8;
constexpr std::int16_t kNearDistance = 128;

// The palette, the flying picture, the translucency table, the texture, the six captions and
// the closing caption.
constexpr DataFileRead kPaletteFile = PaletteFile("tun128.col");
constexpr DataFileRead kSpriteFile{"tunryx.RAW", kSpriteBytes};
constexpr DataFileRead kTableFile{"transtun.tab", kTransTableBytes};
constexpr DataFileRead kTextureFile{"tun128.RAW", kTextureFileBytes};
constexpr std::array<DataFileRead, 6> kCaptionFiles{{
    {"saying21.raw", kCaptionBytes},
    {"saying22.raw", kCaptionBytes},
    {"saying23.raw", kCaptionBytes},
    {"saying24.raw", kCaptionBytes},
    {"saying25.raw", kCaptionBytes},
    {"saying26.raw", kCaptionBytes},
}};
constexpr DataFileRead kClosingCaptionFile{"saying27.raw", kCaptionBytes};
constexpr auto kFiles = JoinFiles(std::array{kPaletteFile, kSpriteFile, kTableFile, kTextureFile},
                                  kCaptionFiles, std::array{kClosingCaptionFile});

constexpr int kCaptions = static_cast<int>(kCaptionFiles.size());
constexpr std::uint16_t kCaptionFrames = 2 * CaptionPeriod;  // a caption's last frame draws none
constexpr std::uint16_t kFadeOutFrames = 256;
constexpr std::int32_t kFadeInFrames = 64;
constexpr std::uint16_t kBlackWait = 20;                 // 21 retraces before the last caption
constexpr std::uint16_t kHoldFrame = CaptionPeriod / 2;  // the sharp, unzoomed part ends here
constexpr std::uint16_t kHoldWait = 100;                 // 101 retraces on the sharp caption

// The scene's buffers (in the order they are obtained) and its two counters.
struct Tunnel {
  std::uint16_t top, bottom, compose, sprite, texture, caption, trans, zoom;
  std::uint16_t approach = 0;      // steps of the picture's flight so far
  std::uint16_t captionFrame = 0;  // frame of the current caption, or of the last two phases
};

enum class Flight { kOn, kOff };  // whether a frame moves the picture (or the caption) on

inline std::uint8_t Low(std::uint16_t v) { return static_cast<std::uint8_t>(v & 255); }

CaptionBuffers CaptionViews(const Tunnel& t) {
  return {Seg(t.caption), Seg(t.zoom), Seg(t.trans), Seg(t.compose)};
}

void ObtainBuffers(Tunnel& t) {
  t.top = GetSeg(kTunnelHalfBytes);
  t.bottom = GetSeg(kTunnelHalfBytes);
  t.compose = GetSeg(kScreenBytes);
  t.sprite = GetSeg(kSpriteRequest);
  t.texture = GetSeg(kTextureRequest);
  t.caption = GetSeg(kCaptionBytes);
  t.trans = GetSeg(kTransTableBytes);
  t.zoom = GetSeg(kCaptionBytes);
}

void TearDownTunnel(const Tunnel& t) {
  for (std::uint16_t h :
       {t.zoom, t.trans, t.caption, t.texture, t.sprite, t.compose, t.bottom, t.top})
    FreeSeg(h);
}

void LoadTunnelFiles(const Tunnel& t) {
  LoadPalette(kPaletteFile);
  ReadPalette();  // the fade-in scales this full-strength copy; the display stays at full level
  LoadRaw(t.sprite, kSpriteFile);
  LoadRaw(t.trans, kTableFile);
  LoadRaw(t.texture, kTextureFile);
  const SegView texture = Seg(t.texture);
  texture[65535] = texture[65534];  // the file lacks the last texel
}

// The viewer moves one texture row a frame and the tunnel turns one step every two frames.
void MoveAlongTunnel() {
  if (Shared.WarpPhaseB & 1) ++Shared.WarpPhaseA;
  ++Shared.WarpPhaseB;
}

// Whether the frame about to be composed is drawn. Every frame of the tunnel draws the whole of
// ComposeBuf again and reaches the screen right after its own event, to be seen at the next one,
// and the closing caption clears both: a frame that nobody sees by then is left undrawn, its
// counters moving on.
bool TunnelFrameDrawn() { return !FrameUnseen(2); }

// The tunnel at the current offsets and the picture over it, into ComposeBuf (when `drawn`).
// While the picture is still far away each frame brings it nearer; once it is near, the
// caption's frame counts.
void DrawTunnelFrame(Tunnel& t, Flight flight, bool drawn) {
  if (drawn)
    DrawTunnel(Seg(t.compose), {Seg(t.top), Seg(t.bottom)}, Seg(t.texture), Low(Shared.WarpPhaseA),
               Low(Shared.WarpPhaseB));
  MoveAlongTunnel();
  const SpriteProjection p = FlyingPicture(Shared.FrameCount, t.approach);
  if (flight == Flight::kOn) {
    const auto z = static_cast<std::int16_t>(kFarDistance - kApproachStep * t.approach);
    if (z > kNearDistance) {
      ++t.approach;
    } else {
      ++t.captionFrame;
    }
  }
  if (drawn)
    StretchBlit(Seg(t.sprite), Seg(t.compose), p.offset, kTunnelSpriteWidth, kSpriteBytes,
                kScreenWidth, p.xStep, p.yStep, kTunnelSpriteKey);
}

void ShowComposed(const Tunnel& t, bool drawn) {
  WaitRetrace();
  if (drawn) CopySeg(t.compose, Screen, kScreenUnits);
}

// The palette after frame f has been shown: up from black over the first 63 frames, full at 64.
void FadeIn(std::int32_t f) {
  if (f < kFadeInFrames) {
    FadePalette(static_cast<std::uint16_t>(4 * f));
  } else if (f == kFadeInFrames) {
    WritePalette();
  }
}

// last + 1 retraces, counted in WarpPhaseB.
void WaitRetraces(std::uint16_t last) {
  Shared.WarpPhaseB = 0;
  WaitRetrace();
  while (Shared.WarpPhaseB != last) {
    ++Shared.WarpPhaseB;
    WaitRetrace();
  }
}

// The screen cleared, the buffers taken, the map built, the files loaded and the counters at 0.
Tunnel SetUpTunnel() {
  FillSeg(Screen, kScreenBytes, 0);
  Tunnel t{};
  ObtainBuffers(t);
  BuildTunnelTables({Seg(t.top), Seg(t.bottom)});
  LoadTunnelFiles(t);
  Shared.WarpPhaseA = 0;
  Shared.WarpPhaseB = 0;
  Shared.FrameCount = 0;
  return t;
}

void ShowCaptions(Tunnel& t) {
  MarkPhaseStart(0);
  for (int s = 0; s < kCaptions; ++s) {
    LoadRaw(t.caption, kCaptionFiles[s]);
    t.captionFrame = 0;
    do {
      const bool drawn = TunnelFrameDrawn();
      DrawTunnelFrame(t, Flight::kOn, drawn);
      if (drawn && t.captionFrame > 0) DrawCaption(CaptionViews(t), t.captionFrame);
      ShowComposed(t, drawn);
      ++Shared.FrameCount;
      FadeIn(Shared.FrameCount);
    } while (t.captionFrame < kCaptionFrames && !EscReleased());
  }
}

// Levels 254 down to 0, then 0 once more, from the palette as it is shown now.
void FadeTunnelOut(Tunnel& t) {
  MarkPhaseStart(1);
  ReadPalette();
  t.captionFrame = 0;
  do {
    const bool drawn = TunnelFrameDrawn();
    DrawTunnelFrame(t, Flight::kOff, drawn);
    ShowComposed(t, drawn);
    ++Shared.FrameCount;
    ++t.captionFrame;
    FadePalette(t.captionFrame < kFadeOutFrames ? 255 - t.captionFrame : 0);
  } while (t.captionFrame != kFadeOutFrames && !EscReleased());
}

void ShowClosingCaption(Tunnel& t) {
  MarkPhaseStart(2);
  t.captionFrame = 0;
  FillSeg(Screen, kScreenBytes, 0);
  FillSeg(t.compose, kScreenBytes, 0);
  LoadRaw(t.caption, kClosingCaptionFile);
  WaitRetraces(kBlackWait);
  FadePalette(255);
  do {
    if (t.captionFrame > 0) DrawCaption(CaptionViews(t), t.captionFrame);
    CopySeg(t.compose, Screen, kScreenUnits);
    FillSeg(t.compose, kScreenBytes, 0);
    ++t.captionFrame;
    // The last sharp frame stays on the screen; Esc does not cut the hold short.
    if (t.captionFrame == kHoldFrame) WaitRetraces(kHoldWait);
    WaitRetrace();
  } while (t.captionFrame < kCaptionFrames && !EscReleased());
}
}  // namespace

PictureSway SwayOfFrame(std::int32_t f) {
  const auto at = [](std::uint32_t i) { return Shared.SwaySine[i & 255]; };
  const auto n = static_cast<std::uint32_t>(f);
  return {static_cast<std::int16_t>((at(8 * n) >> 4) + (at(n) >> 2)),
          static_cast<std::int16_t>((at(8 * n + 64) >> 4) + (at(n + 64) >> 3))};
}

SpriteProjection FlyingPicture(std::int32_t f, std::uint16_t approach) {
  const PictureSway s = SwayOfFrame(f);
  const auto z = static_cast<std::int16_t>(kFarDistance - kApproachStep * approach);
  SpriteProjection p = ProjectSprite(s.x, s.y, z, kTunnelSpriteWidth, kTunnelSpriteHeight);
  p.offset = static_cast<std::uint16_t>(p.offset + kScreenCentre);
  return p;
}

std::string TunnelCaptionName(std::uint8_t s) { return kCaptionFiles[s].name; }

void SceneTunnel() {
  Tunnel t = SetUpTunnel();
  ShowCaptions(t);
  FadeTunnelOut(t);
  ShowClosingCaption(t);
  TearDownTunnel(t);
}

std::span<const DataFileRead> TunnelFiles() { return kFiles; }
