#include "machine/frame_scale.hpp"

#include <algorithm>
#include <cstring>

#include "machine/backend.hpp"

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

// Every byte of a line weighted toward the other line's by w/256, in 16-bit steps that the
// compiler does many at a time (for pixels, alpha stays 255, since the weights add up to 256).
void BlendLines(const std::uint8_t* a, const std::uint8_t* b, std::uint32_t w, std::uint8_t* out,
                int bytes) {
  const auto wb = static_cast<std::uint16_t>(w), wa = static_cast<std::uint16_t>(256 - w);
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>((a[i] * wa + b[i] * wb + 128) >> 8);
}

template <typename T, int kRepeat>
void WidenRowBy(const T* values, T* out) {
  for (int x = 0; x < kScreenWidth; ++x)
    for (int k = 0; k < kRepeat; ++k) *out++ = values[x];
}

template <typename T>
void WidenRow(const T* values, T* out, int repeat) {
  switch (repeat) {
    case 1: std::memcpy(out, values, kScreenWidth * sizeof *out); return;
    case 2: WidenRowBy<T, 2>(values, out); return;
    case 3: WidenRowBy<T, 3>(values, out); return;
    case 4: WidenRowBy<T, 4>(values, out); return;
    case 5: WidenRowBy<T, 5>(values, out); return;
    case 6: WidenRowBy<T, 6>(values, out); return;
    default:
      for (int x = 0; x < kScreenWidth; ++x)
        for (int k = 0; k < repeat; ++k) *out++ = values[x];
  }
}

// The scaling for any kind of value per screen pixel: 32-bit pixels or one 8-bit plane.
template <typename T>
void Scale(const std::uint8_t* screen, const T* table, T* out, int width, int height, int pitch) {
  const int repeat = width / kScreenWidth;
  // Screen rows as values, each converted once: two of them, and the blend of the two.
  T lines[2][kScreenWidth], mixed[kScreenWidth];
  int lineRow[2] = {-1, -1};
  auto line = [&](int row) -> const T* {
    T* slot = lines[row & 1];
    if (lineRow[row & 1] != row) {
      const std::uint8_t* src = screen + row * kScreenWidth;
      for (int x = 0; x < kScreenWidth; ++x) slot[x] = table[src[x]];
      lineRow[row & 1] = row;
    }
    return slot;
  };
  auto rowAt = [&](int y) {
    return reinterpret_cast<T*>(reinterpret_cast<std::uint8_t*>(out) + static_cast<long>(y) * pitch);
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
    const T* a = line(s.row);
    const T* b = line(s.row + 1);
    BlendLines(reinterpret_cast<const std::uint8_t*>(a), reinterpret_cast<const std::uint8_t*>(b),
               static_cast<std::uint32_t>(s.weight), reinterpret_cast<std::uint8_t*>(mixed),
               static_cast<int>(sizeof mixed));
    WidenRow(mixed, rowAt(y), repeat);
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
  Scale(screen, table.colour, out, width, height, pitch);
}

void ScalePlane(const std::uint8_t* screen, const std::uint8_t* table, std::uint8_t* out, int width,
                int height, int pitch) {
  Scale(screen, table, out, width, height, pitch);
}

PictureArea PictureAreaFor(int outWidth, int outHeight, bool squarePixels) {
  const int shown = ShownHeight(squarePixels);
  PictureArea a;
  const int n = std::min(outWidth / kScreenWidth, outHeight / shown);
  if (n >= 1) {
    a.width = n * kScreenWidth;
    a.height = n * shown;
  } else {
    a.width = outWidth;
    a.height = outWidth * shown / kScreenWidth;
    if (a.height > outHeight) {
      a.height = outHeight;
      a.width = outHeight * kScreenWidth / shown;
    }
    a.width = std::max(a.width, 1);
    a.height = std::max(a.height, 1);
  }
  a.x = (outWidth - a.width) / 2;
  a.y = (outHeight - a.height) / 2;
  return a;
}
