/*
 * Saves a screen as an 8-bit palette PNG through libpng, with the pixel bytes stored unchanged as
 * palette indices.
 */
#include "platform/frame_dump.hpp"

#include <png.h>

#include <cstdio>

#include "platform/backend.hpp"
#include "platform/display.hpp"

bool WriteIndexedPng(const std::string& path, const std::uint8_t* screen,
                     const std::uint8_t* palette6) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A libpng error in any later call jumps back to this setjmp and takes the cleanup branch. The
  // two structures and the file are assigned before it and not changed after, so their values
  // still hold there.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i].red = Widen6(palette6[i * 3]);
    colours[i].green = Widen6(palette6[i * 3 + 1]);
    colours[i].blue = Widen6(palette6[i * 3 + 2]);
  }
  png_set_PLTE(png, info, colours, 256);
  png_write_info(png, info);
  for (int y = 0; y < kScreenHeight; ++y)
    png_write_row(png, const_cast<png_bytep>(screen + y * kScreenWidth));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only at the close, so its result decides success too.
  return std::fclose(f) == 0;
}
