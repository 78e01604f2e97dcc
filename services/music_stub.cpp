// Silent stand-ins until playback exists: the scenes run the same with or without music.
#include "services/music.hpp"
#include "services/sound_setup.hpp"

std::uint8_t SoundSetup(std::uint16_t) { return 1; }
void MusicLoad(const char*) {}
void MusicPlay() {}
void MusicStop() {}
void MusicFree() {}
void SoundClose() {}
