// SPDX-License-Identifier: MIT
#include "outputs/png_file.hpp"

#include <png.h>

#include <cerrno>
#include <cstddef>
#include <vector>

#include "machine/backend.hpp"
#include "machine/display.hpp"
#include "base/lifecycle.hpp"

namespace {
// libpng's write callback: the io pointer is the vector given to png_set_write_fn, so the encoded
// bytes pile up in memory and no file is touched here.
void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + length);
}
// Must exist although it does nothing: given a null flush function, libpng falls back to its own,
// which treats the io pointer as a FILE*.
void NoFlush(png_structp) {}
}  // namespace

bool EncodeIndexedPng(std::vector<std::uint8_t>& bytes, const std::uint8_t* screen,
                      const std::uint8_t* palette6) {
  bytes.clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A libpng error in any call below jumps back here with a nonzero value and takes this cleanup
  // path. The null checks come first because setjmp needs a live `png`.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &bytes, Append, NoFlush);
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  for (std::size_t i = 0; i < 256; ++i) {
    colours[i].red = Widen6(palette6[i * 3]);
    colours[i].green = Widen6(palette6[i * 3 + 1]);
    colours[i].blue = Widen6(palette6[i * 3 + 2]);
  }
  png_set_PLTE(png, info, colours, 256);
  png_write_info(png, info);
  // One byte per pixel, an index into the 256 colours, so row y starts at y * kScreenWidth.
  for (int y = 0; y < kScreenHeight; ++y)
    png_write_row(png, const_cast<png_bytep>(screen + std::ptrdiff_t{y} * kScreenWidth));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool WriteIndexedPng(OutputFile& out, const std::string& path, const std::uint8_t* screen,
                     const std::uint8_t* palette6) {
  std::vector<std::uint8_t> bytes;
  if (!EncodeIndexedPng(bytes, screen, palette6)) {
    // No file was opened, so the failure is filled in by hand for OutputFailureText to report.
    out = OutputFile{};
    out.path = path;
    out.error = ENOMEM;
    return false;
  }
  return WriteEncodedPng(out, path, bytes);
}

bool WriteEncodedPng(OutputFile& out, const std::string& path,
                     const std::vector<std::uint8_t>& bytes) {
  // Stops at the first step that fails, leaving its errno in `out` for the caller.
  if (OpenOutput(out, path) && WriteOutput(out, bytes.data(), bytes.size()) && CommitOutput(out))
    return true;
  AbandonOutput(out, false);
  return false;
}

void WritePngOrEnd(const std::string& path, const std::uint8_t* screen,
                   const std::uint8_t* palette6, const std::string& what) {
  OutputFile png;
  if (!WriteIndexedPng(png, path, screen, palette6)) EndOnPngFailure(png, what);
}

void EndOnPngFailure(const OutputFile& png, const std::string& what) {
  const std::string text = OutputFailureText(png, what);
  // EINTR alone is still an output failure; only together with a request to quit does it end the
  // run as a success, without the message.
  if (png.error == EINTR && QuitRequested()) EndProgram(ExitCode::kSuccess);
  EndProgram(ExitCode::kOutputFailure, MessageStream::kErr, text);
}
