// SPDX-License-Identifier: MIT
#include "tests/picture_crcs.hpp"

#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <vector>

// Decodes a PNG through libpng's simplified API into palette indices and a 768-byte palette, then
// checksums both buffers with zlib, so two pictures match only when indices and colours both do; a
// failed read becomes text instead of a checksum.
bool ReadPicture(const std::filesystem::path& path, std::vector<std::uint8_t>& pixels,
                 std::vector<std::uint8_t>& palette) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  pixels.assign(PNG_IMAGE_SIZE(image), 0);
  std::vector<std::uint8_t> colours(PNG_IMAGE_COLORMAP_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, colours.data())) return false;
  // Entries the PNG lacks stay zero, so 16 colours (48 bytes) still give a 768-byte palette; the
  // shift turns 255 into 63.
  palette.assign(768, 0);
  for (std::size_t i = 0; i < colours.size() && i < palette.size(); ++i)
    palette[i] = colours[i] >> 2;
  return true;
}

std::string PictureCrcs(const std::filesystem::path& path) {
  std::vector<std::uint8_t> pixels, palette;
  if (!ReadPicture(path, pixels, palette)) return "unreadable";
  char text[32];
  std::snprintf(text, sizeof text, "%08lx %08lx",
                crc32(0, pixels.data(), static_cast<unsigned>(pixels.size())),
                crc32(0, palette.data(), static_cast<unsigned>(palette.size())));
  return text;
}
