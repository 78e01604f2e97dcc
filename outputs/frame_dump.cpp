// SPDX-License-Identifier: MIT
#include "outputs/frame_dump.hpp"

#include <cstdio>
#include <string>

#include "machine/display_events.hpp"
#include "outputs/png_file.hpp"

namespace {
// Where the frames go and which, as StartFrameDumps was told.
std::string dir;
std::int64_t from = 0, to = -1;

bool Dumped(std::int64_t k, bool firstTime) {
  return firstTime && k >= from && (to < 0 || k <= to) && FromRunStart(k);
}

void DumpFrame(const DisplayEvent& e) {
  const std::int64_t k = e.index;
  if (!Dumped(k, e.firstTime)) return;
  char name[32];
  std::snprintf(name, sizeof name, "/%06lld.png", static_cast<long long>(k));
  // The first frame that cannot be written ends the run.
  WritePngOrEnd(dir + name, e.screen, e.palette, "frame");
}

bool DumpWatches(std::int64_t k) { return Dumped(k, EventIsFirstTime(k)); }

// The dumps' place among the consumers of the display events.
const EventConsumer dumpConsumer{DumpFrame, nullptr, nullptr, DumpWatches};
}  // namespace

void StartFrameDumps(const std::string& directory, std::int64_t first, std::int64_t last) {
  dir = directory;
  from = first;
  to = last;
  AddEventConsumer(dumpConsumer);
}
