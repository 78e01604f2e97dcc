// SPDX-License-Identifier: MIT
#include "player/play.hpp"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "base/lifecycle.hpp"
#include "player/scene_states.hpp"
#include "player/seek.hpp"
#include "machine/audio_output.hpp"
#include "machine/active_backend.hpp"
#include "machine/headless_backend.hpp"
#include "machine/display.hpp"
#include "machine/keyboard.hpp"
#include "machine/pacing.hpp"
#include "machine/display_events.hpp"
#include "player/pointer.hpp"
#include "player/previews.hpp"
#include "player/run_copy.hpp"

namespace {
// The viewer's state: set by the keys and clicks, read by the run after every event.
bool paused = false;
// One event on, then the pause goes on (the `.` key).
bool stepping = false;
// The event a seek goes to, kNoSeek while none is asked for.
std::int64_t request = kNoSeek;
// True while the music and the refresh clock are held (a pause, a seek).
bool held = false;
// The bar pinned by Tab, the panel of keys, the volume, the sound and the speed, as the viewer
// set them.
bool barShown = false;
bool helpShown = false;
int volume = 100;
bool muted = false;
int speedShift = 0;
// The pointer over the picture, and when it last moved: the bar shows while it moves and for a
// while after.
PointerState pointer;
std::chrono::steady_clock::time_point pointerMoved;
constexpr auto kBarLingers = std::chrono::milliseconds(2500);
// The display event on screen.
std::int64_t shown = 0;
// What is known of the run's shape: the scene starts the run has passed, those the look-ahead
// found, and the run's length once the look-ahead has reached the end.
RunLayout layout;
// The scene the run is in, for the phases it marks.
int runningScene = 0;
// A look-ahead is due from the next event shown (at the start, and after a key that reached
// the demo made the computed future stale).
bool lookAheadDue = true;

// The keys the viewer gave the demo, each after the display event it followed: a seek back
// computes the run again under them.
struct DemoKey {
  std::int64_t after;
  std::uint8_t code;
};
std::vector<DemoKey> demoKeys;

// What StartPlayer was told; `started` only in a run shown in real time (a window, the page).
PlayerSettings settings;
bool started = false;

// A window run whose viewer has the player's keys (not --keys=demo); never in the look-ahead.
bool PlayerOn() { return started && !InLookAheadCopy(); }
bool KeysArePlayers() { return PlayerOn() && !settings.keysToDemo; }

void CopyEnds(int) { EndLookAhead(DisplayEventCount()); }

void StopLookAheadOnExit() { StopLookAhead(); }

// Everything the run computed after event `k` was computed without what comes now.
void FutureChangesAfter(std::int64_t k) {
  ForgetAfter(k);
  // The scene starts to come are found again; the length stays as it was until then, for the
  // timeline (a key seldom changes it).
  for (auto& start : layout.sceneStart)
    if (start > k) start = -1;
  for (auto& phases : layout.phaseStart)
    for (auto& start : phases)
      if (start > k) start = -1;
  ForgetPreviewsAfter(k);
  RewriteAfter(k);
  lookAheadDue = true;
}

void Hold() {
  if (held) return;
  held = true;
  HoldAudioOutput();
}

// The run goes on after event `k`: the next event comes one refresh from now, and the music
// plays from where that event lies in the run.
void GoOn(std::int64_t k) {
  if (!held) return;
  held = false;
  ActiveBackend().resync();
  PlayAudioOutputAt(k + 1);
}

// The bar as the display draws it over the picture: the view of the moment it is drawn.
int BarOverlayRows(int width, int height) { return BarRows(width, height, CurrentBarView()); }
void DrawBarOverlay(std::uint32_t* pixels, int first, int width, int height, int pitch) {
  const BarView view = CurrentBarView();
  if (first == 0) {
    DrawBar(pixels, width, height, pitch, view);
  } else {
    DrawBarBand(pixels, width, height, pitch, view);
  }
}
const Overlay barOverlay{BarOverlayRows, DrawBarOverlay};

// The bar shows while Tab pins it, the panel of keys is open, the pointer scrubs, or the pointer
// moved a moment ago.
bool BarVisible() {
  return barShown || helpShown || pointer.scrubbing ||
         (pointer.x >= 0 && std::chrono::steady_clock::now() - pointerMoved < kBarLingers);
}

void UpdateBar() { ActiveBackend().showOverlay(BarVisible() ? &barOverlay : nullptr); }

// The refresh clock and the music at the viewer's speed: the clock goes on from the event shown.
void ApplySpeed() {
  SetDisplaySpeed(speedShift);
  SetAudioOutputSpeed(speedShift);
  if (held) return;
  // Playing: the clock goes on at the new speed from the event shown, the music with it.
  ActiveBackend().resync();
  PlayAudioOutputAt(shown + 1);
}

// Jumps to event `t` from the event shown. A target behind (or a kept scene start ahead) puts
// back the state of the last scene start before it and computes from there; otherwise the run
// computes on from here. Nothing is shown, written or played until `t`. False when there is
// nowhere to go: `t` is the event shown, or behind it without a kept state to go back to.
bool Seek(std::int64_t t) {
  if (t == shown) return false;
  Hold();
  if (t == kNextSceneUnknown) {
    BeginSeek(shown, t);
    return true;
  }
  if (t < shown) {
    // The viewer's keys after the target are undone with the time they came in.
    const auto later = [t](const DemoKey& key) { return key.after >= t; };
    if (std::erase_if(demoKeys, later) > 0) FutureChangesAfter(t);
  }
  const int scene = t < shown ? KeptSceneIn(-1, t) : KeptSceneIn(shown, t);
  // Without kept states (no shared memory) there is no way back.
  if (t < shown && scene == 0) return false;
  BeginSeek(shown, t);
  if (scene > 0) throw SeekToScene{scene};
  return true;
}

// The run's last display event, when the run's length is known.
bool AtLastEvent(std::int64_t k) { return layout.events > 0 && k >= layout.events - 1; }

// The viewer's keys as an input script for a run from the start. The run reads the port only as
// "Esc released or not", so every other key is the same to it.
std::string DemoKeyScript() {
  std::string script;
  for (const DemoKey& key : demoKeys) {
    if (!script.empty()) script += ',';
    script += std::to_string(key.after);
    script += key.code == kEscRelease ? ":esc-up" : ":other";
  }
  return script;
}

// Takes in what the look-ahead found, and starts one from event `k` when it is due. True in the
// look-ahead copy, which then computes on, without keys, pauses or seeks, to the run's end.
bool LookAheadFromHere(std::int64_t k) {
  PollLookAhead(layout, k);
  if (!lookAheadDue) {
    // (A copy that runs while another is due computes without the latest keys.)
    PollRunCopy(layout);
    return false;
  }
  lookAheadDue = false;
  static bool hookAdded = false;
  if (!hookAdded) {
    AddShutdownHook(StopLookAheadOnExit);
    hookAdded = true;
  }
  if (!StartLookAhead()) {
    // Where the process cannot copy itself, another instance computes the run from its start.
    StartRunCopy(DemoKeyScript());
    return false;
  }
  if (!InLookAheadCopy()) return false;
  // The copy shows, plays and waits for nothing.
  UseBackend(HeadlessBackend());
  EndForkedCopyWith(CopyEnds);
  return true;
}

// What a player's key does (or the bar's button for it). True when the run must act on it
// before anything more is taken (a pause, a step, a seek, the end).
bool Act(PlayerKey key) {
  switch (key) {
    case PlayerKey::kPause:
      paused = !paused;
      UpdateBar();
      return true;
    case PlayerKey::kStepForward:
      paused = true;
      // There is no event after the last: the player stays on it, paused.
      stepping = !AtLastEvent(shown);
      return true;
    case PlayerKey::kQuit:
      RequestQuit();
      return true;
    case PlayerKey::kVolumeUp:
    case PlayerKey::kVolumeDown:
      volume = StepVolume(volume, key);
      break;
    case PlayerKey::kMute:
      muted = !muted;
      break;
    case PlayerKey::kBar:
      barShown = !barShown;
      pointerMoved = {};
      break;
    case PlayerKey::kHelp:
      helpShown = !helpShown;
      break;
    case PlayerKey::kSlower:
    case PlayerKey::kFaster:
      speedShift = StepSpeed(speedShift, key);
      ApplySpeed();
      break;
    default: {
      if (key == PlayerKey::kStepBack) paused = true;
      const std::int64_t t = SeekTarget(key, shown, layout);
      if (t != kNoSeek) {
        request = t;
        return true;
      }
    }
  }
  SetAudioOutputGain(muted ? 0 : volume);
  UpdateBar();
  return false;
}

// The pointer over the picture: the bar shows, its buttons act, its timeline scrubs. True when
// the run must act before anything more is taken.
bool TakePointerEvent(const InputEvent& in) {
  const bool visible = BarVisible();
  if (in.pointer == PointerKind::kMove || in.pointer == PointerKind::kDown)
    pointerMoved = std::chrono::steady_clock::now();
  const PointerAction action = TakePointer(pointer, in, layout, visible);
  switch (action.kind) {
    case PointerAction::kButton: {
      const BarButton& b = BarButtonAt(action.button);
      if (b.action == BarAction::kFullScreen) {
        if (ShownBackend().toggleFullScreen) ShownBackend().toggleFullScreen();
        break;
      }
      return Act(b.key);
    }
    case PointerAction::kScrub:
      // Moves come faster than seeks land: the latest one is the one to show.
      request = action.event;
      break;
    case PointerAction::kScrubEnd:
      request = action.event;
      UpdateBar();
      return true;
    case PointerAction::kNothing:
      break;
  }
  if (visible != BarVisible() || visible) UpdateBar();
  return false;
}

// Takes the window's input in order; stops at one the run must act on first (the rest waits
// for the next event).
void TakeInput() {
  InputEvent in;
  while (ActiveBackend().nextInput(in)) {
    if (in.pointer != PointerKind::kNone) {
      if (KeysArePlayers() && TakePointerEvent(in)) return;
      continue;
    }
    const PlayerKey key = KeysArePlayers() ? PlayerKeyFor(in.key) : PlayerKey::kNone;
    if (key == PlayerKey::kNone) {
      // The demo's key: F12 also saves the frame on screen, which a seek may be about to change.
      if (in.down && !in.repeat && in.key == KeyName::kF12) ActiveBackend().saveShown();
      if (ActiveBackend().keyToDemo) ActiveBackend().keyToDemo(DisplayEventCount() - 1, in.port);
      const bool escWasReleased = KeyPort() == kEscRelease;
      KeyEvent(in.port);
      NoteDemoKey(in.port, escWasReleased);
      continue;
    }
    if (!in.down) continue;  // a player's key acts when pressed
    // Held down, only the seeks, the volume and the speed go on.
    const bool repeats = key != PlayerKey::kPause && key != PlayerKey::kQuit &&
                         key != PlayerKey::kMute && key != PlayerKey::kBar &&
                         key != PlayerKey::kHelp;
    if (in.repeat && !repeats) continue;
    if (Act(key)) return;
  }
  // While scrubbing, a seek waits for the moves queued before it to be taken.
  if (request != kNoSeek && pointer.scrubbing) return;
}
}  // namespace

void NoteDemoKey(std::uint8_t code, bool escWasReleased) {
  if (!PlayerOn()) return;
  const std::int64_t k = DisplayEventCount() - 1;
  demoKeys.push_back({k, code});
  // The run reads the port only as "Esc released or not": a key that leaves that as it was
  // (F12 after any key but Esc, say) changes nothing of what follows.
  if (escWasReleased != (code == kEscRelease)) FutureChangesAfter(k);
}

void PlayerAfterEvent(std::int64_t k) {
  if (!PlayerOn() || ComputingAhead()) return;
  shown = k;
  for (;;) {
    if (LookAheadFromHere(k)) return;
    TakeInput();
    CheckQuitRequest();
    if (request != kNoSeek) {
      const std::int64_t t = request;
      request = kNoSeek;
      // A seek that goes nowhere leaves the player as it was (paused, it stays paused).
      if (Seek(t)) return;
      continue;
    }
    if (stepping) {
      stepping = false;
      return;
    }
    // While the pointer scrubs the run holds still, as when paused, between its seeks.
    if (!paused && !pointer.scrubbing) {
      GoOn(k);
      return;
    }
    Hold();
    UpdateBar();
    ActiveBackend().present(ScreenMemory().data(), DisplayPalette().data());
    ActiveBackend().idle();
  }
}

void PlayerAtRunEnd() {
  if (!PlayerOn()) return;
  const std::int64_t last = DisplayEventCount() - 1;
  layout.events = DisplayEventCount();
  // A seek past the end (its target asked for before the run's length was known) lands on the
  // last event, from the kept start of its scene.
  if (SeekUnderWay()) {
    const int scene = KeptSceneIn(-1, last);
    if (scene == 0) return;
    BeginSeek(shown, last);
    throw SeekToScene{scene};
  }
  // A player paused there (or stepping onto it) stays on the last frame until it goes on, seeks
  // or quits; playing on ends the program, as the run's end does.
  while (paused && PlayerOn() && !ComputingAhead()) PlayerAfterEvent(last);
}

void PlayerShows(std::int64_t k) {
  if (!PlayerOn() || ComputingAhead()) return;
  shown = k;
  // The bar tells of every event while it shows, and goes when the pointer has rested.
  static bool wasVisible = false;
  const bool visible = BarVisible();
  if (visible || wasVisible) UpdateBar();
  wasVisible = visible;
}

bool BarShown() { return BarVisible(); }

BarView CurrentBarView() {
  static BarView view;
  view.scene = SceneAt(shown, layout);
  view.phase = PhaseAt(shown, view.scene, layout);
  view.event = shown;
  view.layout = layout;
  view.paused = paused;
  view.volume = volume;
  view.muted = muted;
  view.speedShift = speedShift;
  view.helpShown = helpShown;
  view.pointerX = pointer.x;
  view.pointerY = pointer.y;
  view.pressed = pointer.down;
  view.preview = nullptr;
  if (pointer.x >= 0) {
    const BarHit hit = HitBar(pointer.x, pointer.y, pointer.width, pointer.height, layout);
    if (hit.kind == BarHit::kTimeline) view.preview = PreviewAt(hit.event);
  }
  return view;
}

int PlayerVolume() { return volume; }
bool PlayerMuted() { return muted; }

namespace {
// While a seek computes the run again, the viewer's keys reach the port after the events they
// followed, as they did the first time. Otherwise the event is about to be shown: the bar tells
// of it.
void EventRecorded(const DisplayEvent& e) {
  if (ComputingAhead()) {
    for (const DemoKey& key : demoKeys)
      if (key.after == e.index) KeyEvent(key.code);
    return;
  }
  PlayerShows(e.index);
}

void SceneStarts(int number, const char*) {
  if (number < 1 || number > kSceneCount) return;
  runningScene = number;
  layout.sceneStart[number - 1] = DisplayEventCount();
}

void PhaseStarts(int phase) {
  if (runningScene < 1 || phase < 0 || phase >= kMaxPhases) return;
  layout.phaseStart[static_cast<std::size_t>(runningScene - 1)][static_cast<std::size_t>(phase)] =
      DisplayEventCount();
  ReportPhaseStart(runningScene, phase, DisplayEventCount());
}

// While a seek computes the run, only the viewer's keys of the first time come after an event;
// otherwise the viewer may do anything after any event.
bool PlayerWatches(std::int64_t k) {
  if (!ComputingAhead()) return true;
  for (const DemoKey& key : demoKeys)
    if (key.after == k) return true;
  return false;
}

// The player's place among the consumers of the display events: after the input script, and
// after the timing file has the event's time (a pause comes after the event shown).
const EventConsumer playerConsumer{EventRecorded, PlayerAfterEvent, SceneStarts, PlayerWatches,
                                   PhaseStarts};
}  // namespace

void StartPlayer(const PlayerSettings& given) {
  settings = given;
  started = true;
  // The settings file of the installed program may start it lower.
  volume = StepVolume(settings.volume, PlayerKey::kNone);
  SetAudioOutputGain(volume);
  speedShift = StepSpeed(settings.speedShift, PlayerKey::kNone);
  ApplySpeed();
  AddEventConsumer(playerConsumer);
  StartPreviews();
}
