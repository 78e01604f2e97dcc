// SPDX-License-Identifier: MIT
// make-data DIR: writes the complete stand-in data set into DIR.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/datagen/dataset.hpp"

namespace {
// Collects named writers as RegisterData objects are constructed, then has main run them one after
// another against the directory given on the command line. The list is a function-local static,
// built on first use, so a registration made while another source file's globals are being
// initialised finds it ready.
std::vector<std::pair<std::string, DataWriter>>& Writers() {
  static std::vector<std::pair<std::string, DataWriter>> writers;
  return writers;
}
}  // namespace

RegisterData::RegisterData(const char* name, DataWriter writer) {
  Writers().emplace_back(name, writer);
}

void DataSet::Write(const std::string& name, const Bytes& bytes) const {
  const auto path = dir / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "make-data: cannot write %s\n", path.string().c_str());
    std::exit(1);
  }
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-data DIR\n");
    return 2;
  }
  DataSet set{argv[1]};
  std::error_code ec;
  std::filesystem::create_directories(set.dir, ec);
  if (ec) {
    std::fprintf(stderr, "make-data: cannot create %s: %s\n", argv[1], ec.message().c_str());
    return 1;
  }
  auto& writers = Writers();
  // Registration order across source files is not fixed by the language; sorting by name makes the
  // run order repeatable.
  std::sort(writers.begin(), writers.end());
  for (const auto& [name, writer] : writers) writer(set);
  // Reached only once the writers have all returned, since a failed Write exits the process.
  set.Write(".complete", {});
  return 0;
}
