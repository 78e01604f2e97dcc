#include "services/stretch_blit.hpp"

#include "platform/display.hpp"

namespace {
constexpr std::int32_t kUnitZ = 128;    // the distance at which the picture has its own size
constexpr std::uint32_t kStartAcc = 128;  // half a source pixel: sample at pixel centres
constexpr std::uint32_t kAccLimit = 65536;
}  // namespace

SpriteProjection ProjectSprite(std::int16_t x, std::int16_t y, std::int16_t z, std::int16_t width,
                               std::int16_t height) {
  const std::int32_t depth = z == 0 ? 1 : z;
  const auto step = static_cast<std::uint16_t>(depth * 256 / kUnitZ);
  // A step that wraps to 0 (z = -32768) would divide by zero: such a picture has no size.
  const std::int32_t pw = step == 0 ? 0 : width * 256 / static_cast<std::int32_t>(step);
  const std::int32_t ph = step == 0 ? 0 : height * 256 / static_cast<std::int32_t>(step);
  // The products are 16-bit, the quotients too (-32768 / -1 wraps instead of trapping).
  const auto x128 = static_cast<std::int16_t>(x * 128);
  const auto y128 = static_cast<std::int16_t>(y * 128);
  const auto px = static_cast<std::int16_t>(static_cast<std::int16_t>(x128 / depth) - pw);
  const auto py = static_cast<std::int16_t>(static_cast<std::int16_t>(y128 / depth) - ph);
  return {static_cast<std::uint16_t>(py * kScreenWidth + px), step, step};
}

void StretchBlit(SegView source, SegView dest, std::uint16_t destOffset, std::uint16_t width,
                 std::uint16_t size, std::uint16_t pitch, std::uint16_t xStep,
                 std::uint16_t yStep, std::uint8_t key) {
  // A zero step never leaves its row or its picture; nothing is drawn for it.
  if (xStep == 0 || yStep == 0) return;
  const unsigned rowWidth = width & 255;  // rows are found by an 8-by-8-bit product
  std::uint32_t yAcc = kStartAcc;
  std::uint16_t rowBase = 0;
  std::uint16_t rowStart = destOffset;
  for (;;) {
    // One destination row. An accumulator that would pass 65536 ends its row (or the picture):
    // the wrapped value would lead back to the start and never finish.
    std::uint32_t xAcc = kStartAcc;
    unsigned sx = 0;
    std::uint16_t col = 0;
    do {
      const std::uint8_t b = source[static_cast<std::uint16_t>(rowBase + sx)];
      if (b != key) dest[static_cast<std::uint16_t>(rowStart + col)] = b;
      ++col;
      xAcc += xStep;
      sx = xAcc >> 8;
      // The end test follows every pixel; within a row only a size of 0 can end the picture.
    } while (sx < width && xAcc < kAccLimit && rowBase < size);
    if (!(rowBase < size)) return;
    yAcc += yStep;
    if (yAcc >= kAccLimit) return;
    rowBase = static_cast<std::uint16_t>((yAcc >> 8) * rowWidth);
    rowStart = static_cast<std::uint16_t>(rowStart + pitch);
    if (!(rowBase < size)) return;
  }
}
