// SPDX-License-Identifier: MIT
// data-checksums DATA_DIR OUT: the generated data set's files as the program's data check knows
// them, one C++ initialiser line each, `{"NAME", SIZE, 0xCRC32},` in name order (hidden files,
// such as the generator's completion mark, left out). The build runs it on the set it has just
// generated, so that the list can never differ from the set.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: data-checksums DATA_DIR OUT\n");
    return 2;
  }
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(argv[1], ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name[0] == '.' || !it->is_regular_file()) continue;
    // The names go into C++ string literals as they stand.
    if (name.find_first_not_of(
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-") !=
        std::string::npos) {
      std::fprintf(stderr, "data-checksums: unexpected file name %s\n", name.c_str());
      return 1;
    }
    names.push_back(name);
  }
  if (ec || names.empty()) {
    std::fprintf(stderr, "data-checksums: cannot list the data set in %s\n", argv[1]);
    return 1;
  }
  std::sort(names.begin(), names.end());
  std::string text = "// Made by data-checksums from the generated data set: name, size, CRC-32.\n";
  for (const std::string& name : names) {
    std::ifstream in(fs::path(argv[1]) / name, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    if (!in.eof() && in.fail()) {
      std::fprintf(stderr, "data-checksums: cannot read %s\n", name.c_str());
      return 1;
    }
    const auto crc = crc32(crc32(0, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size()));
    char line[512];
    std::snprintf(line, sizeof line, "{\"%s\", %zuu, 0x%08lxu},\n", name.c_str(), bytes.size(),
                  static_cast<unsigned long>(crc));
    text += line;
  }
  // Written whole under another name and renamed, so that a build stopped half-way leaves no
  // half list behind.
  const std::string temp = std::string(argv[2]) + ".partial";
  std::ofstream out(temp, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out || std::rename(temp.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "data-checksums: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
