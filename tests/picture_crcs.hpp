#pragma once
// Pictures the demo wrote (frame dumps, screenshots, captured PNG files) in the trace's terms.
#include <filesystem>
#include <string>

// A PNG's palette indices and its palette narrowed back to 6 bits, as CRC-32s in the trace's
// form ("SSSSSSSS PPPPPPPP"); "unreadable" when it cannot be read.
std::string PictureCrcs(const std::filesystem::path& path);
