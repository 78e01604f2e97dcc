// SPDX-License-Identifier: MIT
#pragma once
// Caption pictures and translucency tables, shared by the files of scenes 3 and 4.
#include <string>

#include "tools/datagen/art.hpp"

namespace art {

// A 320 x 24 caption (7680 bytes): bold pixel capitals of intensities up to 31 on 0, centred,
// with rows 0 and 1 (and so the first 41 bytes) blank. Wording too long for the band ends the
// generator with a message.
Bytes CaptionPicture(const std::string& text);

// The 64 x 256 translucency table (16384 bytes) for a palette: entry r x 256 + c is the palette
// colour nearest to colour c darkened (r below 32) or brightened (r above 32); row 32 is the
// identity.
Bytes TranslucencyTable(const Palette& palette);

}  // namespace art
