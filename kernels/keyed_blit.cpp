#include "kernels/keyed_blit.hpp"

void KeyedBlit(SegView source, SegView destination, std::uint16_t offset, std::uint16_t width,
               std::uint16_t size, std::uint16_t stride, std::uint8_t key) {
  // A zero width has no rows at all (and would otherwise divide by zero).
  if (width == 0) return;
  const unsigned rows = size / width;  // a partial last row is not copied
  std::uint16_t from = 0;
  std::uint16_t rowStart = offset;
  for (unsigned r = 0; r < rows; ++r) {
    // No clipping: a row that runs past the end of a destination row continues into the next.
    for (std::uint16_t c = 0; c < width; ++c, ++from) {
      const std::uint8_t byte = source[from];
      if (byte != key) destination[static_cast<std::uint16_t>(rowStart + c)] = byte;
    }
    rowStart = static_cast<std::uint16_t>(rowStart + stride);
  }
}
