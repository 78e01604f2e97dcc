// No window, no waiting: the refresh clock is a counter that each wait moves on by one.
#include "platform/backend.hpp"
#include "platform/options.hpp"

namespace {
std::uint64_t virtualRefresh = 0;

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

const Backend& ActiveBackend() { return Options().headless ? HeadlessBackend() : WindowBackend(); }
