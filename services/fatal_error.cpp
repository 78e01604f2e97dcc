// SPDX-License-Identifier: MIT
#include "services/fatal_error.hpp"

#include "base/lifecycle.hpp"

void FatalError(const std::string& message) {
  // Texts are at most 255 characters. The messages already end in CR LF and one more follows,
  // so the error line is followed by an empty line, as the demo always showed it.
  EndProgram(ExitCode::kUseMemError, MessageStream::kOut,
             "UseMem Error: " + message.substr(0, 255) + "\r\n");
}
