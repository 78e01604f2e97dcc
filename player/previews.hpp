// SPDX-License-Identifier: MIT
#pragma once
// Small pictures of the run every half second (every 35th display event), for the timeline's
// tooltip: kept by the run as it shows its events, and by the look-ahead copy as it computes
// ahead, in memory the two share, so that a point of the timeline the run has not reached yet
// has its picture too.
#include <cstdint>

#include "player/bar.hpp"

inline constexpr std::int64_t kPreviewEvents = 35;

// Makes room for them (once) and registers the consumer that keeps them, in a run shown in real
// time.
void StartPreviews();
// The picture kept for the moment nearest before display event `k` (within kPreviewEvents);
// null when there is none.
const Preview* PreviewAt(std::int64_t k);
// Keeps `picture` as the one for event `k` (a multiple of kPreviewEvents) where none is kept yet:
// the page's look-ahead hands over what its run kept.
void KeepPreviewAt(std::int64_t k, const Preview& picture);
// A key reached the demo after event `k`: the pictures after it no longer hold.
void ForgetPreviewsAfter(std::int64_t k);
