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

// The last screen row that output row y shows.
int LastRowShown(int y, int height) {
  const RowSource s = SourceOf(y, height);
  return s.weight == 0 ? s.row : s.row + 1;
}

// The first output row from which `reached` holds (it holds for every row below it too), or
// `height` when none: the screen rows shown only go down the picture.
template <typename Reached>
int FirstRowWhere(int height, Reached reached) {
  int lo = 0, hi = height;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (reached(mid)) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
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

// One screen row through the palette, or two blended; the two screen rows last converted are
// kept, so that each row of a picture is converted once.
template <typename T>
class LineMaker {
 public:
  LineMaker(const std::uint8_t* screen, const T* table) : screen_(screen), table_(table) {}

  void Make(RowSource s, T* out) {
    if (s.weight == 0) {
      std::memcpy(out, Converted(s.row), sizeof lines_[0]);
      return;
    }
    const T* a = Converted(s.row);
    const T* b = Converted(s.row + 1);
    BlendLines(reinterpret_cast<const std::uint8_t*>(a), reinterpret_cast<const std::uint8_t*>(b),
               static_cast<std::uint32_t>(s.weight), reinterpret_cast<std::uint8_t*>(out),
               static_cast<int>(sizeof lines_[0]));
  }

 private:
  const T* Converted(int row) {
    T* slot = lines_[row & 1];
    if (lineRow_[row & 1] != row) {
      const std::uint8_t* src = screen_ + row * kScreenWidth;
      for (int x = 0; x < kScreenWidth; ++x) slot[x] = table_[src[x]];
      lineRow_[row & 1] = row;
    }
    return slot;
  }

  const std::uint8_t* screen_;
  const T* table_;
  T lines_[2][kScreenWidth];
  int lineRow_[2] = {-1, -1};
};

// The scaling for any kind of value per screen pixel, 32-bit pixels or one 8-bit plane, of the
// output rows that show screen rows [firstRow, endRow).
template <typename T>
RowSpan ScaleRows(const std::uint8_t* screen, const T* table, T* out, int width, int height,
                  int pitch, int firstRow, int endRow) {
  const RowSpan rows = RowsShowing(firstRow, endRow, height);
  const int repeat = width / kScreenWidth;
  // Each distinct output row is made once, here where it fits, and copied to every output row
  // that shows the same: the picture is far larger than the caches, and copying from a line
  // that stays in them is faster than copying from the row just written to the picture.
  constexpr int kMadeRepeat = 8;
  alignas(64) T made[kMadeRepeat * kScreenWidth];
  T line[kScreenWidth];
  LineMaker<T> lines(screen, table);
  const T* source = nullptr;
  RowSource previous{-1, 0};
  for (int y = rows.first; y < rows.end; ++y) {
    auto* row = reinterpret_cast<T*>(reinterpret_cast<std::uint8_t*>(out) + static_cast<long>(y) * pitch);
    const RowSource s = SourceOf(y, height);
    if (s != previous) {
      previous = s;
      lines.Make(s, line);
      if (repeat > kMadeRepeat) {
        // Too wide to keep aside: the row is made in place and the rows after copy it.
        WidenRow(line, row, repeat);
        source = row;
        continue;
      }
      WidenRow(line, made, repeat);
      source = made;
    }
    std::memcpy(row, source, static_cast<std::size_t>(width) * sizeof *row);
  }
  return rows;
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

RowSpan RowsShowing(int firstRow, int endRow, int height) {
  firstRow = std::max(firstRow, 0);
  endRow = std::min(endRow, kScreenHeight);
  if (firstRow >= endRow) return {};
  const int first = FirstRowWhere(height, [&](int y) { return LastRowShown(y, height) >= firstRow; });
  const int end = FirstRowWhere(height, [&](int y) { return SourceOf(y, height).row >= endRow; });
  return {first, std::max(first, end)};
}

void ScaleFrame(const std::uint8_t* screen, const RgbTable& table, std::uint32_t* out, int width,
                int height, int pitch) {
  ScaleFrameRows(screen, table, out, width, height, pitch, 0, kScreenHeight);
}

RowSpan ScaleFrameRows(const std::uint8_t* screen, const RgbTable& table, std::uint32_t* out,
                       int width, int height, int pitch, int firstRow, int endRow) {
  return ScaleRows(screen, table.colour, out, width, height, pitch, firstRow, endRow);
}

void ScaleFramePlain(const std::uint8_t* screen, const RgbTable& table, std::uint32_t* out,
                     int width, int height, int pitch) {
  const int repeat = width / kScreenWidth;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(out) +
                                                 static_cast<long>(y) * pitch);
    const RowSource s = SourceOf(y, height);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* at = screen + s.row * kScreenWidth + x / repeat;
      const std::uint32_t a = table.colour[at[0]];
      if (s.weight == 0) {
        row[x] = a;
        continue;
      }
      const std::uint32_t b = table.colour[at[kScreenWidth]];
      std::uint32_t mixed = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t ca = (a >> shift) & 255, cb = (b >> shift) & 255;
        const auto w = static_cast<std::uint32_t>(s.weight);
        mixed |= ((ca * (256 - w) + cb * w + 128) >> 8) << shift;
      }
      row[x] = mixed;
    }
  }
}

int ChangedRows(const std::uint8_t* before, const std::uint32_t* beforeColours,
                const std::uint8_t* after, const std::uint32_t* afterColours,
                bool changed[kScreenHeight]) {
  const bool samePalette = std::memcmp(beforeColours, afterColours, 256 * sizeof *afterColours) == 0;
  int count = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* b = before + y * kScreenWidth;
    const std::uint8_t* a = after + y * kScreenWidth;
    bool differs = std::memcmp(b, a, kScreenWidth) != 0;
    // The same colour may stand at another index, and an index at another colour.
    if (differs || !samePalette) {
      differs = false;
      for (int x = 0; x < kScreenWidth && !differs; ++x)
        differs = beforeColours[b[x]] != afterColours[a[x]];
    }
    changed[y] = differs;
    count += differs;
  }
  return count;
}

void ScalePlane(const std::uint8_t* screen, const std::uint8_t* table, std::uint8_t* out, int width,
                int height, int pitch) {
  ScaleRows(screen, table, out, width, height, pitch, 0, kScreenHeight);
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
