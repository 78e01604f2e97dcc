// SPDX-License-Identifier: MIT
#include "outputs/screenshot.hpp"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/lifecycle.hpp"
#include "machine/backend.hpp"
#include "outputs/output_file.hpp"
#include "outputs/png_file.hpp"
#include "base/program_name.hpp"

namespace {
// The number the next screenshot tries first; moved on past every name taken.
int nextNumber = 1;
}  // namespace

void SaveScreenshot(const std::uint8_t* screen, const std::uint8_t* palette6) {
  char name[32];
  std::error_code ec;
  // Any entry under the name takes it, a dangling link too: a screenshot never writes through a
  // link or over a file.
  for (;; ++nextNumber) {
    std::snprintf(name, sizeof name, "screenshot-%04d.png", nextNumber);
    if (!std::filesystem::exists(std::filesystem::symlink_status(name, ec))) break;
  }
  ++nextNumber;
  // Written whole under a temporary name and renamed into place.
  WritePngOrEnd(name, screen, palette6, "the screenshot");
  // The name is an output too: a standard output that cannot take it fails like any other.
  if (std::printf("%s\n", name) < 0 || std::fflush(stdout) != 0) {
    const int err = errno;
    OutputFailed(MessageLead() + "cannot write the name of \"" + std::string(name) +
                     "\" to standard output: " + OutputErrorText(err) + "\n",
                 err == EINTR && QuitRequested());
  }
}

void StartScreenshots() { SetFrameSaver(SaveScreenshot); }
