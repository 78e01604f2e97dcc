#pragma once
// Data files: raw bytes and palettes, looked up in the data directory without regard to case.
#include <cstdint>
#include <string>

void LoadRaw(std::uint16_t handle, std::uint16_t size, const std::string& name);
void LoadPalette(const std::string& name);

// The path of a data file in the data directory: an exact-case match wins, otherwise the first
// case-insensitive match in sorted order; empty when there is none.
std::string FindDataFile(const std::string& name);
