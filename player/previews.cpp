// SPDX-License-Identifier: MIT
#include "player/previews.hpp"

#include <sys/mman.h>

#include <atomic>
#include <cstddef>
#include <cstring>

#include "machine/display.hpp"
#include "machine/display_events.hpp"

namespace {
// The longest run kept: about four minutes of display events, more than a whole run has.
constexpr std::int64_t kMostEvents = 16384;
constexpr std::size_t kSlots = kMostEvents / kPreviewEvents + 1;

struct Slot {
  std::atomic<int> ready;  // 1 while `picture` holds the event's picture
  Preview picture;
};
static_assert(std::atomic<int>::is_always_lock_free);

// The shared slots, one for every kPreviewEvents events from event 0; mapped once by
// StartPreviews, written by whichever of the run and its look-ahead copy computes the event.
Slot* slots = nullptr;

void Keep(const DisplayEvent& e) {
  const std::int64_t k = e.index;
  if (!slots || k % kPreviewEvents != 0 || k / kPreviewEvents >= static_cast<std::int64_t>(kSlots))
    return;
  // Only pictures the run shows or computes with every frame drawn: not those a seek computes on
  // its way (it may leave frames undrawn).
  if (ComputingAhead()) return;
  Slot& slot = slots[k / kPreviewEvents];
  slot.ready.store(0, std::memory_order_release);
  for (int y = 0; y < kPreviewHeight; ++y)
    for (int x = 0; x < kPreviewWidth; ++x)
      slot.picture.pixels[y * kPreviewWidth + x] = e.screen[(4 * y + 2) * kScreenWidth + 4 * x + 2];
  std::memcpy(slot.picture.palette, e.palette, sizeof slot.picture.palette);
  slot.ready.store(1, std::memory_order_release);
}

// The pictures to keep are drawn, whatever else is left undrawn.
bool Watches(std::int64_t k) { return slots && k % kPreviewEvents == 0 && !ComputingAhead(); }

// The previews' place among the consumers of the display events.
const EventConsumer previewConsumer{Keep, nullptr, nullptr, Watches};
}  // namespace

void StartPreviews() {
  if (!slots) {
    void* m = mmap(nullptr, sizeof(Slot) * kSlots, PROT_READ | PROT_WRITE,
                   MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return;  // no pictures in the tooltips
    slots = static_cast<Slot*>(m);
  }
  AddEventConsumer(previewConsumer);
}

const Preview* PreviewAt(std::int64_t k) {
  if (!slots || k < 0) return nullptr;
  const auto i = static_cast<std::size_t>(k / kPreviewEvents);
  if (i >= kSlots || slots[i].ready.load(std::memory_order_acquire) != 1) return nullptr;
  return &slots[i].picture;
}

void KeepPreviewAt(std::int64_t k, const Preview& picture) {
  if (!slots || k < 0 || k % kPreviewEvents != 0 || PreviewAt(k)) return;
  const auto i = static_cast<std::size_t>(k / kPreviewEvents);
  if (i >= kSlots) return;
  slots[i].picture = picture;
  slots[i].ready.store(1, std::memory_order_release);
}

void ForgetPreviewsAfter(std::int64_t k) {
  if (!slots) return;
  for (std::size_t i = static_cast<std::size_t>(k < 0 ? 0 : k / kPreviewEvents + 1); i < kSlots;
       ++i)
    slots[i].ready.store(0, std::memory_order_release);
}
