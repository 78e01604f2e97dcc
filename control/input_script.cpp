// SPDX-License-Identifier: MIT
#include "control/input_script.hpp"

#include "control/options.hpp"
#include "machine/display_events.hpp"
#include "machine/keyboard.hpp"
#include "outputs/screenshot.hpp"

namespace {
void ApplyScriptedKeys(const DisplayEvent& e) {
  // Scripts are a handful of keys: a scan per event keeps this independent of script changes.
  for (const ScriptedKey& key : Options().input) {
    if (key.afterEvent != e.index) continue;
    KeyEvent(key.code);
    if (key.code == kF12Press && e.firstTime) SaveScreenshot(e.screen, e.palette);
  }
}

bool KeyAfter(std::int64_t k) {
  for (const ScriptedKey& key : Options().input)
    if (key.afterEvent == k) return true;
  return false;
}

// The script's place among the consumers of the display events.
const EventConsumer scriptConsumer{ApplyScriptedKeys, nullptr, nullptr, KeyAfter};
}  // namespace

void StartInputScript() { AddEventConsumer(scriptConsumer); }
