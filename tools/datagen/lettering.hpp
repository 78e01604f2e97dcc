// SPDX-License-Identifier: MIT
#pragma once
// The sizes of the data set's large letters, each named for where it stands, and the looks of
// its two chrome titles. All of the sizes are large enough for the pixel font's slanted
// diagonals.
#include "tools/datagen/art.hpp"
#include "tools/datagen/logo.hpp"

namespace art {

// Scene 1's title, LUMEN over DRIFT, in bevelled chrome.
inline constexpr FontScale kTitleLetters{
    .stem = 11, .gap = 7, .bar = 10, .rise = 7, .spacing = 6, .slanted = true};
// THE END over the last closing picture, in bevelled chrome.
inline constexpr FontScale kEndLetters{
    .stem = 9, .gap = 6, .bar = 8, .rise = 6, .spacing = 6, .space = 20, .slanted = true};
inline const LogoLook kTitleLook{
    .bevel = 4,
    .outline = 2,
    .face = {{0.0, 1.0}, {0.42, 0.8}, {0.5, 0.38}, {0.62, 0.6}, {1.0, 0.9}},
    .rimLight = 0.55};
inline const LogoLook kEndLook{
    .bevel = 3,
    .outline = 2,
    .face = {{0.0, 0.95}, {0.45, 0.75}, {0.55, 0.3}, {0.7, 0.55}, {1.0, 0.9}},
    .rimLight = 0.6};
// The demo's name under scene 5's morph, gold-rimmed.
inline constexpr FontScale kLogoLetters{
    .stem = 6, .gap = 4, .bar = 5, .rise = 4, .spacing = 4, .space = 12, .slanted = true};
// The demo's name on the first closing slide.
inline constexpr FontScale kSlideTitleLetters{
    .stem = 4, .gap = 3, .bar = 4, .rise = 3, .spacing = 4, .space = 10, .slanted = true};
// The handles on the credit slides.
inline constexpr FontScale kSlideNameLetters{
    .stem = 3, .gap = 2, .bar = 3, .rise = 2, .spacing = 3, .space = 8, .slanted = true};

// The captions' bold capitals, 21 rows high, from the heaviest stems down to the narrowest
// letters; a caption takes the first that fits its wording. The running blur smears sideways
// only, so it is the width of the stems that keeps a caption readable while the blur grows.
inline constexpr FontScale kCaptionLetters[] = {
    {.stem = 6, .gap = 5, .bar = 3, .rise = 3, .spacing = 5, .space = 12, .slanted = true},
    {.stem = 6, .gap = 4, .bar = 3, .rise = 3, .spacing = 4, .space = 10, .slanted = true},
    {.stem = 5, .gap = 4, .bar = 3, .rise = 3, .spacing = 4, .space = 10, .slanted = true},
    {.stem = 5, .gap = 3, .bar = 3, .rise = 3, .spacing = 3, .space = 8, .slanted = true},
    {.stem = 4, .gap = 2, .bar = 3, .rise = 3, .spacing = 3, .space = 8, .slanted = true},
    {.stem = 4, .gap = 2, .bar = 3, .rise = 3, .spacing = 2, .space = 6, .slanted = true},
    {.stem = 3, .gap = 2, .bar = 3, .rise = 3, .spacing = 2, .space = 6, .slanted = true},
};

}  // namespace art
