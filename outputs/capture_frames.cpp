#include "outputs/capture_frames.hpp"

#include <algorithm>

#include "machine/backend.hpp"

namespace {
// The palette as pixels for lossless pictures; rebuilt when the palette changes.
RgbTable colours;

// The palette as limited-range BT.709 luma and chroma, rebuilt when the palette changes.
struct YuvTables {
  std::uint8_t y[256], u[256], v[256];
  Palette source{};
  bool valid = false;
};
YuvTables yuv;  // rebuilt by UpdateYuv

void UpdateYuv(const std::uint8_t* palette) {
  if (yuv.valid && std::equal(yuv.source.begin(), yuv.source.end(), palette)) return;
  std::copy(palette, palette + 768, yuv.source.begin());
  for (int i = 0; i < 256; ++i) {
    const int r = Widen6(palette[i * 3]), g = Widen6(palette[i * 3 + 1]), b = Widen6(palette[i * 3 + 2]);
    yuv.y[i] = static_cast<std::uint8_t>(((47 * r + 157 * g + 16 * b + 128) >> 8) + 16);
    yuv.u[i] = static_cast<std::uint8_t>(((-26 * r - 87 * g + 112 * b + 128) >> 8) + 128);
    yuv.v[i] = static_cast<std::uint8_t>(((112 * r - 102 * g - 10 * b + 128) >> 8) + 128);
  }
  yuv.valid = true;
}
}  // namespace

std::size_t CaptureFrameBytes(bool rgb) {
  const std::size_t pixels = static_cast<std::size_t>(kCaptureWidth) * kCaptureHeight;
  return rgb ? pixels * 4 : pixels * 3 / 2;
}

std::vector<std::uint8_t> CaptureFrame(const std::uint8_t* screen, const std::uint8_t* palette,
                                       bool rgb) {
  std::vector<std::uint8_t> frame(CaptureFrameBytes(rgb));
  if (rgb) {
    UpdateRgbTable(colours, palette);
    ScaleFrame(screen, colours, reinterpret_cast<std::uint32_t*>(frame.data()), kCaptureWidth,
               kCaptureHeight, kCaptureWidth * 4);
    return frame;
  }
  UpdateYuv(palette);
  const int cw = kCaptureWidth / 2, ch = kCaptureHeight / 2;
  std::uint8_t* y = frame.data();
  std::uint8_t* u = y + kCaptureWidth * kCaptureHeight;
  std::uint8_t* v = u + cw * ch;
  ScalePlane(screen, yuv.y, y, kCaptureWidth, kCaptureHeight, kCaptureWidth);
  ScalePlane(screen, yuv.u, u, cw, ch, cw);
  ScalePlane(screen, yuv.v, v, cw, ch, cw);
  return frame;
}
