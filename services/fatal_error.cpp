#include "services/fatal_error.hpp"

#include <cstdio>

#include "platform/display.hpp"
#include "platform/lifecycle.hpp"

void FatalError(const std::string& message) {
  RunShutdownHooks();
  SetVideoMode(kTextMode);
  // Text messages are at most 255 characters.
  const std::string text = "UseMem Error: " + message.substr(0, 255) + "\r\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  ProgramExit(1);
}
