// SPDX-License-Identifier: MIT
#pragma once
// What this build of the program has. A build for another machine (64-bit ARM Linux headless,
// WebAssembly under node) leaves out what its target cannot have; the build defines these, and
// the options that need a part left out are refused at the start.
#if !defined(DEMO_HAS_DISPLAY) || !defined(DEMO_HAS_VIDEO_CAPTURE)
#error "the build defines DEMO_HAS_DISPLAY and DEMO_HAS_VIDEO_CAPTURE"
#endif

// A display to show the run on (the window, or the web page); without one every run is
// headless.
inline constexpr bool kBuildHasDisplay = DEMO_HAS_DISPLAY;
// Video capture through the ffmpeg program (--record FILE), and the child processes that it and
// the capture's progress bar (its counting run) start.
inline constexpr bool kBuildHasVideoCapture = DEMO_HAS_VIDEO_CAPTURE;
