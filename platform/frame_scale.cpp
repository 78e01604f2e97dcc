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

// Every channel of a line weighted toward the other line's by w/256, in 16-bit steps that the
// compiler does many channels at a time (alpha stays 255, since the weights add up to 256).
void BlendLines(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t w, std::uint32_t* out) {
  const auto* pa = reinterpret_cast<const std::uint8_t*>(a);
  const auto* pb = reinterpret_cast<const std::uint8_t*>(b);
  auto* po = reinterpret_cast<std::uint8_t*>(out);
  const auto wb = static_cast<std::uint16_t>(w), wa = static_cast<std::uint16_t>(256 - w);
  for (int i = 0; i < kScreenWidth * 4; ++i)
    po[i] = static_cast<std::uint8_t>((pa[i] * wa + pb[i] * wb + 128) >> 8);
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
  // Screen rows as pixels, each converted once: two of them, and the blend of the two.
  std::uint32_t lines[2][kScreenWidth], mixed[kScreenWidth];
  int lineRow[2] = {-1, -1};
  auto line = [&](int row) -> const std::uint32_t* {
    std::uint32_t* slot = lines[row & 1];
    if (lineRow[row & 1] != row) {
      const std::uint8_t* src = screen + row * kScreenWidth;
      for (int x = 0; x < kScreenWidth; ++x) slot[x] = table.colour[src[x]];
      lineRow[row & 1] = row;
    }
    return slot;
  };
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
    if (s.weight == 0) {
      WidenRow(line(s.row), rowAt(y), repeat);
      continue;
    }
    const std::uint32_t* a = line(s.row);
    const std::uint32_t* b = line(s.row + 1);
    BlendLines(a, b, static_cast<std::uint32_t>(s.weight), mixed);
    WidenRow(mixed, rowAt(y), repeat);
  }
}
