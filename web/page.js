// SPDX-License-Identifier: MIT
// The page around the demo: the start screen, the screen's canvas with the player's bar over it,
// keys, clicks and touches, the player's buttons, full screen, screenshots, a data folder of the
// user's own, the audio device, and the hooks that automated runs read. The demo itself (demo.js and its wasm) calls the `lumenPage` object below.
'use strict';

(() => {
  const params = new URLSearchParams(location.search);
  // ?clock=fast: a virtual clock as fast as it goes, without sound.
  const fastClock = params.get('clock') === 'fast';
  // ?freeze=K,K,...: the run holds at these display events until lumenContinue() is called.
  const freezeAt = new Set((params.get('freeze') || '').split(',').filter((s) => s !== '')
    .map(Number));

  const W = 320, H = 200;
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const picture = context.createImageData(W, H);
  // The player's bar: a layer over the bottom of the picture, drawn at the picture's size.
  const frame = document.getElementById('picture');
  const barLayer = document.getElementById('bar');
  const barContext = barLayer.getContext('2d');
  let barPicture = null;   // the band as last given, drawn at the next frame
  let pendingBar = false;
  const start = document.getElementById('start');
  const go = document.getElementById('go');
  const pick = document.getElementById('pick');
  const own = document.getElementById('own');
  const messageBox = document.getElementById('message');
  const ended = document.getElementById('ended');

  const baseTitle = document.title;
  let lookAhead = null;       // the worker computing the run ahead, while it runs
  let runLayout = null;       // what it told, until the run takes it
  let runStates = null;       // the states it kept at the scene starts, until the run takes them
  let core = null;            // the demo's module, once instantiated
  let userFiles = null;       // [{name, bytes}] of a picked or dropped data folder
  let dataSet = [];           // [{name, bytes}] of the data set the run uses
  // The run's options beside its data folder (the run computed ahead has the same).
  const runOptions = ['--trace', '/out/trace.txt', '--sound=auto'];
  let running = false;
  let screenshots = 0;
  window.lumenKeys = [];      // [display event, code] for every key the demo took
  window.lumenTrace = null;
  window.lumenEvents = 0;
  // The demo's end unwinds the page's stack with this exception; it is the end, not an error.
  const isExit = (e) => e && e.name === 'ExitStatus';
  addEventListener('error', (e) => { if (isExit(e.error)) e.preventDefault(); });
  addEventListener('unhandledrejection', (e) => { if (isExit(e.reason)) e.preventDefault(); });

  // --- The screen --------------------------------------------------------------------------

  // A whole multiple of 320 device pixels across, 4:3, as large as fits.
  let shownSize = [W, 240];  // the picture's size in device pixels
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const n = Math.max(1, Math.floor(Math.min(innerWidth * ratio / W, innerHeight * ratio / 240)));
    shownSize = [n * W, n * 240];
    canvas.style.width = (n * W / ratio) + 'px';
    canvas.style.height = (n * 240 / ratio) + 'px';
    pendingBar = true;  // the bar and the buttons find their place again
  }
  addEventListener('resize', fit);
  fit();

  let pendingPicture = false;
  let clickedAt = 0;  // page time of the start click
  // The screen as last drawn (for screenshots).
  const shown = context.createImageData(W, H);
  function draw() {
    drawBar();
    if (!pendingPicture) return;
    pendingPicture = false;
    context.putImageData(picture, 0, 0);
    shown.data.set(picture.data);
    // How long the first frame took from the click (the budgets' benchmark reads it).
    if (window.lumenFirstFrameMs === undefined) {
      window.lumenFirstFrameMs = performance.now() - clickedAt;
    }
  }

  function drawBar() {
    if (!pendingBar) return;
    pendingBar = false;
    if (!barPicture) {
      barLayer.style.display = 'none';
      placeControls();
      return;
    }
    if (barLayer.width !== barPicture.width || barLayer.height !== barPicture.height) {
      barLayer.width = barPicture.width;
      barLayer.height = barPicture.height;
    }
    barContext.putImageData(barPicture, 0, 0);
    const ratio = window.devicePixelRatio || 1;
    barLayer.style.width = (barPicture.width / ratio) + 'px';
    barLayer.style.height = (barPicture.height / ratio) + 'px';
    barLayer.style.display = 'block';
    placeControls();
  }

  // The buttons lie over the bottom of the picture, above the bar while it shows.
  function placeControls() {
    const shade = barPicture ? barLayer.getBoundingClientRect().height : 0;
    const below = Math.max(0, innerHeight - frame.getBoundingClientRect().bottom);
    controls.style.bottom = (below + shade + 8) + 'px';
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
      return;
    }
    const stage = document.documentElement;
    stage.requestFullscreen({ navigationUI: 'hide' }).then(() => {
      // In full screen Esc belongs to the demo (held down, the browser still leaves).
      if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']);
    }).catch(() => {});
  }
  frame.addEventListener('dblclick', toggleFullscreen);
  // The pointer hides over the picture while it rests, as in the window.
  let pointerTimer = 0;
  function showPointer() {
    canvas.style.cursor = '';
    clearTimeout(pointerTimer);
    pointerTimer = setTimeout(() => { if (running) canvas.style.cursor = 'none'; }, 2000);
  }
  frame.addEventListener('pointermove', showPointer);

  function saveScreenshot() {
    // The frame on screen, pixel for pixel: the screen itself, never what the page draws over it.
    const shot = document.createElement('canvas');
    shot.width = W;
    shot.height = H;
    shot.getContext('2d').putImageData(shown, 0, 0);
    shot.toBlob((blob) => {
      const name = 'screenshot-' + String(++screenshots).padStart(4, '0') + '.png';
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
      console.log(name);
    }, 'image/png');
  }

  // --- Keys and clicks, queued for the demo, which takes them at its next display event -------
  // Each is [kind, key, down, repeat, alt, x, y, width, height]: kind 1 a key (key: its index in
  // keyNames, which the demo hands over, or -1 for any other key), 2 a click or a touch on the
  // picture (x, y in its device pixels, of width x height).
  const inputs = [];
  let keyNames = [];

  function onKey(e, down) {
    if (!running) return;
    if (down && (e.code === 'F11' || (e.code === 'Enter' && e.altKey))) {
      e.preventDefault();
      toggleFullscreen();
    }
    // Keys the browser would act on itself while they belong to the demo or the player.
    if (keyNames.includes(e.code) && e.code !== 'F11') e.preventDefault();
    inputs.push([1, keyNames.indexOf(e.code), down ? 1 : 0, e.repeat ? 1 : 0, e.altKey ? 1 : 0,
      0, 0, 0, 0]);
  }
  addEventListener('keydown', (e) => onKey(e, true));
  addEventListener('keyup', (e) => onKey(e, false));

  // A click or a touch on the picture (the player's timeline, while its bar shows), in the
  // picture's device pixels; dragging along it seeks on, the latest place only.
  let dragging = null;  // the drag's click while it waits in the queue
  function pointAt(e) {
    const box = frame.getBoundingClientRect();
    const x = Math.floor((e.clientX - box.left) / box.width * shownSize[0]);
    const y = Math.floor((e.clientY - box.top) / box.height * shownSize[1]);
    return [2, -1, 1, 0, 0, x, y, shownSize[0], shownSize[1]];
  }
  frame.addEventListener('pointerdown', (e) => {
    if (!running || e.button !== 0) return;
    frame.setPointerCapture(e.pointerId);
    dragging = pointAt(e);
    inputs.push(dragging);
  });
  frame.addEventListener('pointermove', (e) => {
    if (!dragging || !frame.hasPointerCapture(e.pointerId)) return;
    const click = pointAt(e);
    if (inputs.includes(dragging)) {
      dragging.splice(0, click.length, ...click);
    } else {
      dragging = click;
      inputs.push(click);
    }
  });
  const endDrag = () => { dragging = null; };
  frame.addEventListener('pointerup', endDrag);
  frame.addEventListener('pointercancel', endDrag);

  // --- The player's buttons, for the mouse and touch screens: each is the player's key, pressed
  // and released ------------------------------------------------------------------------------
  const controls = document.getElementById('controls');
  let controlsTimer = 0;
  function showControls() {
    if (!running || controls.hidden) return;
    controls.classList.remove('resting');
    clearTimeout(controlsTimer);
    controlsTimer = setTimeout(() => controls.classList.add('resting'), 3000);
  }
  addEventListener('pointermove', showControls);
  addEventListener('pointerdown', showControls);
  // The buttons never take the focus, so that a key pressed later is not also a button's click.
  controls.addEventListener('pointerdown', (e) => e.preventDefault());
  controls.addEventListener('click', (e) => {
    const button = e.target.closest('button');
    if (!button) return;
    e.stopPropagation();
    showControls();
    if (button.dataset.action === 'fullscreen') {
      toggleFullscreen();
      return;
    }
    const key = keyNames.indexOf(button.dataset.key);
    inputs.push([1, key, 1, 0, 0, 0, 0, 0, 0], [1, key, 0, 0, 0, 0, 0, 0, 0]);
  });

  // --- Messages -----------------------------------------------------------------------------

  function message(line) {
    messageBox.style.display = 'block';
    messageBox.textContent += (messageBox.textContent ? '\n' : '') + line;
  }

  // --- A data folder of the user's own ---------------------------------------------------------

  async function takeFiles(list) {
    const files = [];
    for (const f of list) {
      // Only the folder's own files: the data set has no subfolders.
      const depth = (f.webkitRelativePath || f.name).split('/').length;
      if (depth > 2) continue;
      files.push({ name: f.name, bytes: new Uint8Array(await f.arrayBuffer()) });
    }
    userFiles = files;
    own.textContent = files.length + ' files of your own will be used';
  }
  // The files being read; the start waits for them.
  let reading = Promise.resolve();
  pick.addEventListener('change', () => { reading = takeFiles(pick.files); });
  pick.addEventListener('click', (e) => e.stopPropagation());
  own.addEventListener('click', (e) => e.stopPropagation());

  function readEntries(entry) {
    return new Promise((resolve) => {
      if (entry.isFile) { entry.file((f) => resolve([f]), () => resolve([])); return; }
      const reader = entry.createReader();
      const all = [];
      const more = () => reader.readEntries((batch) => {
        if (!batch.length) { resolve(all); return; }
        for (const e of batch) if (e.isFile) all.push(new Promise((r) => e.file(r, () => r(null))));
        more();
      }, () => resolve(all));
      more();
    }).then((l) => Promise.all(l)).then((l) => l.filter(Boolean));
  }
  start.addEventListener('dragover', (e) => { e.preventDefault(); start.classList.add('drop'); });
  start.addEventListener('dragleave', () => start.classList.remove('drop'));
  start.addEventListener('drop', async (e) => {
    e.preventDefault();
    start.classList.remove('drop');
    const entries = [...e.dataTransfer.items].map((i) => i.webkitGetAsEntry && i.webkitGetAsEntry())
      .filter(Boolean);
    const files = entries.length
      ? (await Promise.all(entries.map(readEntries))).flat() : [...e.dataTransfer.files];
    reading = takeFiles(files);
  });

  // --- The audio device --------------------------------------------------------------------

  const audio = {
    context: null,   // made at the click, where the browser allows sound to start
    node: null,
    taken: 0,        // source frames the worklet has played
    starved: 0,
    async prepare() {
      const AC = window.AudioContext || window.webkitAudioContext;
      if (!AC) return;
      try {
        this.context = new AC({ sampleRate: 20000, latencyHint: 'interactive' });
      } catch (e) {
        this.context = new AC({ latencyHint: 'interactive' });
      }
      try {
        await this.context.audioWorklet.addModule('audio-worklet.js');
      } catch (e) {
        this.context = null;
      }
    },
    open(rate, bits, channels) {
      if (!this.context) return 0;
      this.node = new AudioWorkletNode(this.context, 'lumen-music', {
        numberOfInputs: 0, outputChannelCount: [2],
        processorOptions: { rate, bits, channels },
      });
      this.node.port.onmessage = (e) => {
        this.taken = e.data.taken;
        this.starved = e.data.starved;
      };
      this.node.connect(this.context.destination);
      this.context.resume();
      return 1;
    },
    play(on) { if (this.node) this.node.port.postMessage({ playing: !!on }); },
    block(bytes) {
      if (this.node) this.node.port.postMessage({ block: bytes.buffer }, [bytes.buffer]);
    },
    flush() { if (this.node) this.node.port.postMessage({ flush: true }); },
    close() {
      if (this.node) this.node.disconnect();
      this.node = null;
    },
  };
  window.lumenAudio = audio;

  // --- What the demo calls -----------------------------------------------------------------

  const page = {
    fastClock,
    // The RGBA picture of the screen at `ptr` in the demo's memory; drawn at the next frame.
    show(ptr) {
      picture.data.set(core.HEAPU8.subarray(ptr, ptr + W * H * 4));
      pendingPicture = true;
    },
    nextFrame() {
      draw();
      return new Promise((resolve) => requestAnimationFrame(resolve));
    },
    yieldNow() {
      draw();
      return new Promise((resolve) => setTimeout(resolve, 0));
    },
    // Display events the run has passed, the music's place in seconds (as far as it has been
    // handed to the audio device) and whether the player holds the run (the tests read them).
    eventsShown(n, musicAt, paused) {
      window.lumenEvents = n;
      window.lumenMusicAt = musicAt;
      window.lumenPaused = !!paused;
    },
    // The player's bar: `rows` rows of `width` R, G, B, A pixels at `ptr`, what is black there
    // a shade over the picture; null hides it.
    showBar(ptr, width, rows) {
      if (!ptr) {
        barPicture = null;
      } else {
        if (!barPicture || barPicture.width !== width || barPicture.height !== rows) {
          barPicture = barContext.createImageData(width, rows);
        }
        const d = barPicture.data;
        d.set(core.HEAPU8.subarray(ptr, ptr + width * rows * 4));
        for (let i = 3; i < d.length; i += 4) if (d[i] === 0) d[i] = 128;
      }
      pendingBar = true;
    },
    pictureSize() { return shownSize; },
    // The DOM key codes the demo tells apart, in its own order.
    setKeyNames(list) {
      keyNames = list.split(',');
      // The buttons are the player's keys: shown where the demo has a player.
      controls.hidden = !keyNames.includes('Space');
      showControls();
    },
    // The oldest input into `ptr` (nine 32-bit integers); false when there is none.
    nextInput(ptr) {
      if (!inputs.length) return 0;
      core.HEAP32.set(inputs.shift(), ptr >> 2);
      return 1;
    },
    saveShown: saveScreenshot,
    keyTaken(event, code) { window.lumenKeys.push([event, code]); },
    // A held event: shown until lumenContinue() lets the run go on; once (a seek may come back).
    holdsAt(event) {
      if (!freezeAt.delete(event)) return false;
      this.holding = true;
      document.title = baseTitle + ' [frozen ' + event + ']';
      return true;
    },
    holding: false,
    // The run computed ahead (look-ahead.js), under the viewer's keys in --input's form.
    startRunCopy(script) {
      if (lookAhead) lookAhead.terminate();
      runLayout = null;
      runStates = null;
      const worker = new Worker('look-ahead.js');
      lookAhead = worker;
      worker.onmessage = (e) => {
        if (lookAhead !== worker) return;  // one that was ended
        runLayout = [...e.data.starts, e.data.events];
        runStates = e.data.states;
        window.lumenRunLength = e.data.events;
        // How long the first one took from the click (the budgets' benchmark reads it).
        if (window.lumenLookAheadMs === undefined) {
          window.lumenLookAheadMs = performance.now() - clickedAt;
        }
        lookAhead.terminate();
        lookAhead = null;
      };
      const args = ['--headless', '--data', '/data', ...runOptions];
      if (script) args.push('--input', script);
      // The same sound set-up as the run's: on the fast clock, no card.
      worker.postMessage({ files: dataSet, args, env: fastClock ? { BLASTER: '' } : {} });
    },
    // The run's shape once the copy has told it, into `ptr` (eight doubles) once; else false.
    runCopyLayout(ptr) {
      if (!runLayout) return 0;
      core.HEAPF64.set(runLayout, ptr >> 3);
      runLayout = null;
      return 1;
    },
    // The state the copy kept at scene `scene`'s start, into `ptr` (`bytes` long); false when
    // it has none of that size.
    runCopyState(scene, ptr, bytes) {
      const state = runStates && runStates[scene - 1];
      if (!state || state.length !== bytes) return 0;
      core.HEAPU8.set(state, ptr);
      runStates[scene - 1] = null;
      return 1;
    },
    audioOpen(rate, bits, channels) { return audio.open(rate, bits, channels); },
    audioPlay(on) { audio.play(on); },
    audioBlock(ptr, bytes) { audio.block(core.HEAPU8.slice(ptr, ptr + bytes)); },
    audioTaken() { return audio.taken; },
    audioFlush() { audio.flush(); },
    audioClose() { audio.close(); },
  };
  window.lumenContinue = () => {
    document.title = baseTitle;
    page.holding = false;
  };

  function finish(code) {
    running = false;
    audio.close();
    if (lookAhead) lookAhead.terminate();
    lookAhead = null;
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

  // --- Start-up ------------------------------------------------------------------------------

  async function loadDataSet(FS) {
    const names = await (await fetch('data/files.txt')).text();
    FS.mkdir('/data');
    await Promise.all(names.split('\n').filter(Boolean).map(async (name) => {
      const response = await fetch('data/' + encodeURIComponent(name));
      const bytes = new Uint8Array(await response.arrayBuffer());
      FS.writeFile('/data/' + name, bytes);
      dataSet.push({ name, bytes });
    }));
  }

  async function load() {
    core = await createLumen({
      noInitialRun: true,
      lumenPage: page,
      print: message,
      printErr: message,
      onExit: finish,
      // No card described on a fast clock: there is no music to keep up with.
      preRun: [(m) => { if (fastClock) m.ENV.BLASTER = ''; }],
    });
    core.FS.mkdir('/out');
    await loadDataSet(core.FS);
  }

  async function begin() {
    if (running || !core) return;
    running = true;
    clickedAt = performance.now();
    start.style.display = 'none';
    await reading;
    if (!fastClock) await audio.prepare();
    let dir = '/data';
    if (userFiles) {
      dir = '/user';
      core.FS.mkdir(dir);
      for (const f of userFiles) core.FS.writeFile(dir + '/' + f.name, f.bytes);
      dataSet = userFiles;
    }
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
})();
