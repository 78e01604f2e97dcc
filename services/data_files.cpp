#include "services/data_files.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/display.hpp"
#include "platform/lifecycle.hpp"
#include "platform/options.hpp"
#include "services/fatal_error.hpp"
#include "services/segment_pool.hpp"

namespace {
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

std::FILE* OpenOrFail(const std::string& name) {
  const std::string path = FindDataFile(name);
  std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (!f) FatalError("File not found: \"" + name + "\"\r\n");
  return f;
}

// A file that holds fewer bytes than asked for, or fails while read or closed, ends the program.
[[noreturn]] void ReadFailed(const std::string& name, std::size_t requested, std::size_t held,
                             int err) {
  const std::string text =
      err != 0 ? "demo: error " + std::to_string(err) + " reading data file \"" + name +
                     "\": " + std::strerror(err) + "\n"
               : "demo: data file \"" + name + "\" is too short: " + std::to_string(requested) +
                     " bytes requested, it holds " + std::to_string(held) + "\n";
  EndProgram(100, MessageStream::kErr, text);
}

void ReadExactly(std::FILE* f, const std::string& name, std::uint8_t* out, std::size_t size) {
  errno = 0;
  const std::size_t got = std::fread(out, 1, size, f);
  if (got < size) {
    const int err = std::ferror(f) ? (errno ? errno : EIO) : 0;
    std::size_t held = got;
    if (err == 0) {
      while (std::fgetc(f) != EOF) ++held;
    }
    std::fclose(f);
    ReadFailed(name, size, held, err);
  }
  if (std::fclose(f) != 0) ReadFailed(name, size, size, errno ? errno : EIO);
}
}  // namespace

std::string FindDataFile(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path dir = Options().dataDir;
  std::vector<std::string> matches;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (entry == name) return (dir / entry).string();
    if (SameIgnoringCase(entry, name)) matches.push_back(entry);
  }
  if (matches.empty()) return {};
  std::sort(matches.begin(), matches.end());
  return (dir / matches.front()).string();
}

void LoadRaw(std::uint16_t handle, std::uint16_t size, const std::string& name) {
  std::FILE* f = OpenOrFail(name);
  std::vector<std::uint8_t> bytes(size);
  ReadExactly(f, name, bytes.data(), size);
  const SegView d = Seg(handle);
  for (std::size_t i = 0; i < bytes.size(); ++i) d[static_cast<std::uint16_t>(i)] = bytes[i];
}

void LoadPalette(const std::string& name) {
  std::FILE* f = OpenOrFail(name);
  std::uint8_t bytes[768];
  ReadExactly(f, name, bytes, sizeof bytes);
  SendPalette(bytes);
}
