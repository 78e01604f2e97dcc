#include "platform/frame_scale.hpp"

#include <cstring>

#include "platform/backend.hpp"

namespace {
// What one output row shows: screen row `row`, blended toward row `row + 1` by weight/256.
struct RowSource {
  int row;
  int weight;  // 0: the row alone
  bool operator==(const RowSource&) const = default;
};

// Output row y covers the screen rows [y * 200 / height, (y + 1) * 200 / height).
RowSource SourceOf(int y, int height) {
  const long lo = static_cast<long>(y) * kScreenHeight, hi = lo + kScreenHeight;
  const int first = static_cast<int>(lo / height);
  const int last = static_cast<int>((hi - 1) / height);
  // Shrunk below the screen's height: the row under the output row's centre.
  if (height < kScreenHeight) return {static_cast<int>((lo + hi) / 2 / height), 0};
  if (first == last) return {first, 0};
  // The part of the output row that lies in the next screen row, in 256ths.
  const long inNext = hi - static_cast<long>(last) * height;
  return {first, static_cast<int>((inNext * 256 + kScreenHeight / 2) / kScreenHeight)};
}

// Both colours weighted in one multiply per pair of channels (red with blue, then green).
std::uint32_t Blend(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  const std::uint32_t v = 256 - w;
  const std::uint32_t rb = ((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w + 0x800080u) >> 8;
  const std::uint32_t g = ((a & 0x00FF00u) * v + (b & 0x00FF00u) * w + 0x008000u) >> 8;
  return 0xFF000000u | (rb & 0xFF00FFu) | (g & 0x00FF00u);
}

template <int kRepeat>
void WidenRowBy(const std::uint32_t* pixels, std::uint32_t* out) {
  for (int x = 0; x < kScreenWidth; ++x)
    for (int k = 0; k < kRepeat; ++k) *out++ = pixels[x];
}

void WidenRow(const std::uint32_t* pixels, std::uint32_t* out, int repeat) {
  switch (repeat) {
    case 1: std::memcpy(out, pixels, kScreenWidth * sizeof *out); return;
    case 2: WidenRowBy<2>(pixels, out); return;
    case 3: WidenRowBy<3>(pixels, out); return;
    case 4: WidenRowBy<4>(pixels, out); return;
    case 5: WidenRowBy<5>(pixels, out); return;
    case 6: WidenRowBy<6>(pixels, out); return;
    default:
      for (int x = 0; x < kScreenWidth; ++x)
        for (int k = 0; k < repeat; ++k) *out++ = pixels[x];
  }
}
}  // namespace

void UpdateRgbTable(RgbTable& table, const std::uint8_t* palette) {
  if (table.valid && std::memcmp(table.source.data(), palette, table.source.size()) == 0) return;
  std::memcpy(table.source.data(), palette, table.source.size());
  for (int i = 0; i < 256; ++i)
    table.colour[i] = 0xFF000000u | (Widen6(palette[i * 3]) << 16) |
                      (Widen6(palette[i * 3 + 1]) << 8) | Widen6(palette[i * 3 + 2]);
  table.valid = true;
}

void ScaleFrame(const std::uint8_t* screen, const RgbTable& table, std::uint32_t* out, int width,
                int height, int pitch) {
  const int repeat = width / kScreenWidth;
  std::uint32_t a[kScreenWidth], b[kScreenWidth];
  auto rowAt = [&](int y) {
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(out) +
                                            static_cast<long>(y) * pitch);
  };
  RowSource previous{-1, 0};
  for (int y = 0; y < height; ++y) {
    const RowSource s = SourceOf(y, height);
    if (s == previous) {
      std::memcpy(rowAt(y), rowAt(y - 1), static_cast<std::size_t>(width) * sizeof *out);
      continue;
    }
    previous = s;
    const std::uint8_t* src = screen + s.row * kScreenWidth;
    for (int x = 0; x < kScreenWidth; ++x) a[x] = table.colour[src[x]];
    if (s.weight > 0) {
      const std::uint8_t* next = src + kScreenWidth;
      for (int x = 0; x < kScreenWidth; ++x) b[x] = Blend(a[x], table.colour[next[x]], static_cast<std::uint32_t>(s.weight));
      WidenRow(b, rowAt(y), repeat);
    } else {
      WidenRow(a, rowAt(y), repeat);
    }
  }
}
