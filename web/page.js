// SPDX-License-Identifier: MIT
// The page around the demo: its start screen and messages, and the `lumenPage` object the demo
// (demo.js and its wasm) calls, assembled from the page's parts: the picture (page-screen.js),
// the input (page-input.js), the help panel (page-help.js), the audio device (page-audio.js), the
// run computed ahead (page-look-ahead.js) and the data set (page-data.js). Also the hooks that
// automated runs read.

import { createAudio } from './page-audio.js';
import { createDataSet } from './page-data.js';
import { createHelp } from './page-help.js';
import { createInput } from './page-input.js';
import { createLookAhead } from './page-look-ahead.js';
import { createScreen, H, W } from './page-screen.js';

const params = new URLSearchParams(location.search);
// ?clock=fast: a virtual clock as fast as it goes, without sound.
const fastClock = params.get('clock') === 'fast';
// ?freeze=K,K,...: the run holds at these display events until lumenContinue() is called.
const freezeAt = new Set((params.get('freeze') || '').split(',').filter((s) => s !== '')
  .map(Number));

const start = document.getElementById('start');
const go = document.getElementById('go');
const messageBox = document.getElementById('message');
const ended = document.getElementById('ended');
const baseTitle = document.title;

let core = null;     // the demo's module, once instantiated
let running = false; // from the start click to the run's end
let clickedAt = 0;   // page time of the start click
let paused = false;  // the player holds the run, as the run last told
let pausing = false; // the page has pressed the player's pause, which the run has not told yet
// The run's options beside its data folder (the run computed ahead has the same).
const runOptions = ['--trace', '/out/trace.txt', '--sound=auto'];
// The same sound set-up for the run and the run computed ahead: on the fast clock, no card.
const runEnvironment = fastClock ? { BLASTER: '' } : {};
window.lumenKeys = [];      // [display event, code] for every key the demo took
window.lumenTrace = null;
window.lumenEvents = 0;
// The demo's end unwinds the page's stack with this exception; it is the end, not an error.
const isExit = (e) => e && e.name === 'ExitStatus';
addEventListener('error', (e) => { if (isExit(e.error)) e.preventDefault(); });
addEventListener('unhandledrejection', (e) => { if (isExit(e.reason)) e.preventDefault(); });

const isRunning = () => running;
const screen = createScreen(isRunning);
// The keys of the program's own table, once it is loaded.
const help = createHelp(() => (core ? core.UTF8ToString(core._lumenKeyHelp()) : ''), isRunning);
const input = createInput(isRunning, screen, help);
// The program's data check of a listing ("SIZE NAME" lines) to its report, once it is loaded.
let checkReady = null;
const data = createDataSet(new Promise((resolve) => { checkReady = resolve; }));
const audio = createAudio();
window.lumenAudio = audio;
const lookAhead = createLookAhead((events) => {
  window.lumenRunLength = events;
  // How long the first one took from the click (the budgets' benchmark reads it).
  if (window.lumenLookAheadMs === undefined) {
    window.lumenLookAheadMs = performance.now() - clickedAt;
  }
});

// The longest the run waits for the browser's next animation frame before it goes on without
// one: a page the browser still shows but gives fewer frames (a window it throttles to one a
// second) keeps the run and its music at their pace, its picture drawn as often as shown. It
// lies under the clock's longest gap between frames that still counts as on time (50 ms).
const kFrameTimeoutMs = 40;

function message(line) {
  messageBox.style.display = 'block';
  messageBox.textContent += (messageBox.textContent ? '\n' : '') + line;
}

// Draws what changed; the first picture drawn tells how long it took from the click (the
// budgets' benchmark reads it).
function draw() {
  if (screen.draw() && window.lumenFirstFrameMs === undefined) {
    window.lumenFirstFrameMs = performance.now() - clickedAt;
  }
}

// --- What the demo calls: pointers into its memory, turned into the parts' own terms ----------

const page = {
  fastClock,
  // The RGBA picture of the screen at `ptr` in the demo's memory; drawn at the next frame.
  show(ptr) { screen.show(core.HEAPU8.subarray(ptr, ptr + W * H * 4)); },
  // The time of the next animation frame, or of the timeout without one; a hidden page that
  // holds its run waits for the frames alone, which come again when it shows.
  nextFrame() {
    draw();
    return new Promise((resolve) => {
      let timer = 0;
      const frame = requestAnimationFrame((t) => {
        clearTimeout(timer);
        resolve(t);
      });
      if (document.hidden && paused) return;
      timer = setTimeout(() => {
        cancelAnimationFrame(frame);
        resolve(performance.now());
      }, kFrameTimeoutMs);
    });
  },
  yieldNow() {
    draw();
    return new Promise((resolve) => setTimeout(resolve, 0));
  },
  // Display events the run has passed, where the music heard then lies in the run (in seconds
  // at its own tempo) and whether the player holds the run (the tests read them).
  eventsShown(n, musicAt, held) {
    paused = !!held;
    // The page's own pause has come: the bar is pinned for the viewer's return, unless it shows
    // anyway (pinned already, or the panel of keys).
    if (paused && pausing) {
      pausing = false;
      if (!screen.barShown()) input.press('Tab');
    }
    window.lumenEvents = n;
    window.lumenMusicAt = musicAt;
    window.lumenPaused = paused;
  },
  // The player's bar: `rows` rows of `width` R, G, B, A pixels at `ptr`; 0 hides it.
  showBar(ptr, width, rows) {
    screen.showBar(ptr ? core.HEAPU8.subarray(ptr, ptr + width * rows * 4) : null, width, rows);
  },
  pictureSize() { return screen.pictureSize(); },
  // The DOM key codes the demo tells apart, in its own order.
  setKeyNames(list) { input.setKeyNames(list); },
  // The oldest input into `ptr` (nine 32-bit integers); false when there is none.
  nextInput(ptr) {
    const next = input.next();
    if (!next) return 0;
    core.HEAP32.set(next, ptr >> 2);
    return 1;
  },
  saveShown() { screen.saveScreenshot(); },
  // The bar's full-screen button, let go a moment ago: the browser still counts the gesture.
  toggleFullScreen() { screen.toggleFullscreen(); },
  keyTaken(event, code) { window.lumenKeys.push([event, code]); },
  // A held event: shown until lumenContinue() lets the run go on; once (a seek may come back).
  holdsAt(event) {
    if (!freezeAt.delete(event)) return false;
    this.holding = true;
    document.title = baseTitle + ' [frozen ' + event + ']';
    return true;
  },
  holding: false,
  // The run computed ahead, under the viewer's keys in --input's form.
  startRunCopy(script) {
    const args = ['--headless', '--data', '/data', ...runOptions];
    if (script) args.push('--input', script);
    lookAhead.start(data.files(), args, runEnvironment);
  },
  // The run's shape once the copy has told it, into `ptr` (eight doubles) once; else false.
  runCopyLayout(ptr) {
    const layout = lookAhead.takeLayout();
    if (!layout) return 0;
    core.HEAPF64.set(layout, ptr >> 3);
    return 1;
  },
  // The copy's phase starts, `count` doubles into `ptr`, once; else false.
  runCopyPhases(ptr, count) {
    const phases = lookAhead.takePhases(count);
    if (!phases) return 0;
    core.HEAPF64.set(phases, ptr >> 3);
    return 1;
  },
  // The copy's picture of display event `event`, into `ptr` (`bytes` long), once; else false.
  runCopyPreview(event, ptr, bytes) {
    const picture = lookAhead.takePicture(event, bytes);
    if (!picture) return 0;
    core.HEAPU8.set(picture, ptr);
    return 1;
  },
  // The state the copy kept at scene `scene`'s start, into `ptr` (`bytes` long); false when
  // it has none of that size.
  runCopyState(scene, ptr, bytes) {
    const state = lookAhead.takeState(scene, bytes);
    if (!state) return 0;
    core.HEAPU8.set(state, ptr);
    return 1;
  },
  audioOpen(rate, bits, channels) { return audio.open(rate, bits, channels); },
  audioPlay(on) { audio.play(on); },
  audioBlock(ptr, bytes) { audio.block(core.HEAPU8.slice(ptr, ptr + bytes)); },
  audioTaken() { return audio.taken; },
  audioFlush() { audio.flush(); },
  audioClose() { audio.close(); },
};
// What lies at the page's point (x, y) on the player's bar, by its own layout: "button TIP" (the
// button's tooltip), "timeline K" (the display event there) or ''.
window.lumenBarAt = (x, y) => core.UTF8ToString(core._lumenBarAt(...screen.pointAt(x, y),
  window.lumenRunLength || 0));
window.lumenContinue = () => {
  document.title = baseTitle;
  page.holding = false;
};

// --- Nobody looks: a hidden page rests -------------------------------------------------------

// Hidden, the page pauses the run with the player's own pause (the Space key, so the run, its
// trace and its frames are the player's as ever) and shows the bar for the viewer's return, who
// then presses play; the audio device rests meanwhile. A run the viewer paused stays as it was.
// The pointer is over no hidden page: the bar that stays is the one that stays without it.
document.addEventListener('visibilitychange', () => {
  if (!running) return;
  if (document.hidden) input.leave();
  if (document.hidden && !paused && !pausing) {
    pausing = true;
    input.press('Space');
  }
  audio.rest(document.hidden);
});

// --- The run's start and end ------------------------------------------------------------------

function finish(code) {
  running = false;
  audio.close();
  lookAhead.stop();
  try {
    window.lumenTrace = core.FS.readFile('/out/trace.txt', { encoding: 'utf8' });
  } catch (e) {
    window.lumenTrace = '';
  }
  window.lumenExitCode = code;
  ended.textContent = code === 0 ? 'The end. Click to watch again.' : 'Click to start again.';
  ended.style.display = 'flex';
  document.title = baseTitle + ' [done]';
}
ended.addEventListener('click', () => location.reload());

async function load() {
  core = await createLumen({
    noInitialRun: true,
    lumenPage: page,
    print: message,
    printErr: message,
    onExit: finish,
    // No card described on a fast clock: there is no music to keep up with.
    preRun: [(m) => Object.assign(m.ENV, runEnvironment)],
  });
  core.FS.mkdir('/out');
  checkReady((listing) => core.ccall('lumen_check_listing', 'string', ['string'], [listing]));
  await data.load(core.FS);
}

async function begin() {
  if (running || !core) return;
  running = true;
  // A folder of one's own that a whole run cannot read is shown with what is wrong instead.
  if (!(await data.playable())) {
    running = false;
    return;
  }
  clickedAt = performance.now();
  help.close();
  start.style.display = 'none';
  const dir = await data.folder(core.FS);
  if (!fastClock) await audio.prepare();
  try {
    core.callMain(['--data', dir, ...runOptions]);
  } catch (e) {
    if (!isExit(e)) message(String(e));
  }
}

start.addEventListener('click', begin);
start.addEventListener('keydown', (e) => {
  if (e.code === 'Enter' || e.code === 'Space') begin();
});

load().then(() => {
  go.disabled = false;
  go.textContent = 'Click to start';
}).catch((e) => {
  go.textContent = 'Cannot load the demo';
  message(String(e));
});
