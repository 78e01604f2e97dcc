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

// The script's place among the consumers of the display events.
const EventConsumer scriptConsumer{ApplyScriptedKeys, nullptr, nullptr};
}  // namespace

void StartInputScript() { AddEventConsumer(scriptConsumer); }
