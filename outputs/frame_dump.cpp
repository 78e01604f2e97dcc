// SPDX-License-Identifier: MIT
#include "outputs/frame_dump.hpp"

#include <cstdio>

#include "control/options.hpp"
#include "control/seek.hpp"
#include "machine/display_events.hpp"
#include "outputs/png_file.hpp"

namespace {
bool Dumped(std::int64_t k, bool firstTime) {
  const PlatformOptions& o = Options();
  return firstTime && !o.dumpDir.empty() && k >= o.dumpFrom && (o.dumpTo < 0 || k <= o.dumpTo) &&
         FromStart(k);
}

void DumpFrame(const DisplayEvent& e) {
  const PlatformOptions& o = Options();
  const std::int64_t k = e.index;
  if (!Dumped(k, e.firstTime)) return;
  char name[32];
  std::snprintf(name, sizeof name, "/%06lld.png", static_cast<long long>(k));
  // The first frame that cannot be written ends the run.
  WritePngOrEnd(o.dumpDir + name, e.screen, e.palette, "frame");
}

bool DumpWatches(std::int64_t k) { return Dumped(k, EventIsFirstTime(k)); }

// The dumps' place among the consumers of the display events.
const EventConsumer dumpConsumer{DumpFrame, nullptr, nullptr, DumpWatches};
}  // namespace

void StartFrameDumps() {
  if (!Options().dumpDir.empty()) AddEventConsumer(dumpConsumer);
}
