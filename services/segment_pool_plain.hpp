#pragma once
// The byte-by-byte forms of the pool's fill and copy, kept beside the fast forms as their
// reference.
#include <cstdint>

void FillSegPlain(std::uint16_t handle, std::uint16_t bytes, std::uint16_t value);
void CopySegPlain(std::uint16_t source, std::uint16_t destination, std::uint16_t units4);
