#pragma once
// Writes one display event as an indexed PNG, the palette widened to 8 bits per component.
#include <cstdint>
#include <string>

bool WriteIndexedPng(const std::string& path, const std::uint8_t* screen,
                     const std::uint8_t* palette6);
