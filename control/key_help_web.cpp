// SPDX-License-Identifier: MIT
// What the page reads of the program's own tables. Its help panel lists the keys from the table
// --help and the manual page print, so the three cannot tell different stories: one line for each
// entry, its keys and what they do parted by a tab. And what lies where on the player's bar, by
// the bar's own layout, which the page's tests point at.
#include <emscripten.h>

#include <string>

#include "control/usage_table.hpp"
#include "player/bar.hpp"

extern "C" EMSCRIPTEN_KEEPALIVE const char* lumenKeyHelp() {
  // The table as text, made once; the page reads it from the program's memory.
  static const std::string text = [] {
    std::string lines;
    for (const KeyHelp& k : kKeyHelp) lines += std::string(k.keys) + '\t' + k.text + '\n';
    return lines;
  }();
  return text.c_str();
}

// What point (x, y) of a picture of `width` x `height` device pixels lies on, for a run of
// `events` display events: "button TIP" (the button's tooltip), "timeline K" (the display event
// it stands for) or "". The text stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* lumenBarAt(int x, int y, int width, int height,
                                                       double events) {
  static std::string text;
  RunLayout layout;
  layout.events = static_cast<std::int64_t>(events);
  const BarHit hit = HitBar(x, y, width, height, layout);
  text = hit.kind == BarHit::kButton     ? "button " + std::string(BarButtonAt(hit.button).tip)
         : hit.kind == BarHit::kTimeline ? "timeline " + std::to_string(hit.event)
                                         : "";
  return text.c_str();
}
