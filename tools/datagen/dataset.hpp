// SPDX-License-Identifier: MIT
#pragma once
// The data set generator's frame: each part of the set registers a writer that puts its files
// into the output directory. Writers run in name order, so the set is the same on every run.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct DataSet {
  std::filesystem::path dir;
  // Writes one file; a failure ends the generator with a message.
  void Write(const std::string& name, const Bytes& bytes) const;
};

using DataWriter = void (*)(const DataSet&);

// Registers a writer at start-up: `static RegisterData reg("scene1", WriteScene1);`
struct RegisterData {
  RegisterData(const char* name, DataWriter writer);
};
