// SPDX-License-Identifier: MIT
#pragma once
// What the machine is told at start-up: how its window looks, how unpaced frames are paced and
// where the music goes. The run's start-up sets it once, before the display or the sound opens;
// the machine reads nothing else of the run's command line.
struct MachineSettings {
  // The phases that do not wait for the retrace run as fast as the machine allows, shown at most
  // once a refresh; otherwise each of their frames is held to one refresh.
  bool unpacedFree = false;
  // The window: N x 320 wide (0: the largest whole N that fits the desktop), square pixels
  // instead of 4:3, and whether it opens full screen.
  int scale = 0;
  bool squarePixels = false;
  bool fullscreen = false;
  // The music plays on the audio device (a run shown in real time); otherwise it goes to the
  // output that takes it (AudioTaker), or nowhere.
  bool audioDevice = false;
};

void SetMachineSettings(const MachineSettings& settings);
const MachineSettings& CurrentMachineSettings();
