// SPDX-License-Identifier: MIT
// The page's help panel lists the keys from the program's own table, the one --help and the
// manual page print, so the three cannot tell different stories: one line for each entry, its
// keys and what they do parted by a tab.
#include <emscripten.h>

#include <string>

#include "control/usage_table.hpp"

extern "C" EMSCRIPTEN_KEEPALIVE const char* lumenKeyHelp() {
  // The table as text, made once; the page reads it from the program's memory.
  static const std::string text = [] {
    std::string lines;
    for (const KeyHelp& k : kKeyHelp) lines += std::string(k.keys) + '\t' + k.text + '\n';
    return lines;
  }();
  return text.c_str();
}
