// No window, no waiting: the refresh clock is a counter that each wait moves on by one.
#include "machine/backend.hpp"
#include "control/options.hpp"
#include "control/seek.hpp"

namespace {
// The virtual refresh clock: moved on only by the waits.
std::uint64_t virtualRefresh = 0;
// The backend SetBackend put in place, or null for the options' choice.
const Backend* chosen = nullptr;

bool Open() { return true; }
void Close() {}
void Present(const std::uint8_t*, const std::uint8_t*) {}
std::uint64_t WaitRefresh(std::uint64_t last) {
  virtualRefresh = NextRefresh(virtualRefresh, last);
  return virtualRefresh;
}
std::uint64_t CurrentRefresh() { return virtualRefresh; }
void Pump() {}
const char* Error() { return ""; }

const Backend headless{Open, Close, Present, WaitRefresh, CurrentRefresh, Pump, Error};
}  // namespace

const Backend& HeadlessBackend() { return headless; }

const Backend& ActiveBackend() {
  if (chosen) return *chosen;
  // A window run computed up to its start shows nothing and waits for nothing until then.
  return Options().headless || Seeking() ? HeadlessBackend() : WindowBackend();
}

void SetBackend(const Backend* backend) { chosen = backend; }
