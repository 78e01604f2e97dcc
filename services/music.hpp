// SPDX-License-Identifier: MIT
#pragma once
// Background music: the module plays on the audio thread and shares nothing with the scenes.
#include <cstddef>

// A real module is far smaller; nothing larger is read (a link to a device or a huge file must
// not fill the memory).
inline constexpr std::size_t kModuleLimitBytes = 16u << 20;

void MusicLoad(const char* name);
void MusicPlay();
void MusicStop();
void MusicFree();
void SoundClose();
