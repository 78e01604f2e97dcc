#pragma once
// Caption pictures and translucency tables, shared by the files of scenes 3 and 4.
#include <string>

#include "tools/datagen/art.hpp"

namespace art {

// A 320 x 24 caption (7680 bytes): anti-aliased text of intensities 0 to 31, centred, with the
// whole of row 0 (and so the first 41 bytes) blank.
Bytes CaptionPicture(const std::string& text);

// The 64 x 256 translucency table (16384 bytes) for a palette: entry r x 256 + c is the palette
// colour nearest to colour c darkened (r below 32) or brightened (r above 32); row 32 is the
// identity.
Bytes TranslucencyTable(const Palette& palette);

}  // namespace art
