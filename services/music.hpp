// SPDX-License-Identifier: MIT
#pragma once
// Background music: the module plays on the audio thread and shares nothing with the scenes.

void MusicLoad(const char* name);
void MusicPlay();
void MusicStop();
void MusicFree();
void SoundClose();
