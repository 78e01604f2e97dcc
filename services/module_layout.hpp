// SPDX-License-Identifier: MIT
#pragma once
// The byte layout of a Scream Tracker 3 module file: where its parts lie, so that a file cut
// short is known before the player, which would play whatever is left (silence, for a file cut
// inside its header), ever sees it.
#include <cstddef>
#include <cstdint>
#include <vector>

// The bytes a module file must hold for every part its header points at to lie in the file:
// the song header, the order list and the parapointers, every instrument header, every packed
// pattern and every sample's data (at least the song header's own size).
std::size_t ModuleBytesNeeded(const std::vector<std::uint8_t>& bytes);
