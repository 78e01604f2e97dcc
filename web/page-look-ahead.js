// SPDX-License-Identifier: MIT
// The run computed ahead, for the player's bar and its seeks: the program again in a worker
// (look-ahead.js), headless from the start under the viewer's keys so far. It tells the run's
// shape (each scene's first display event and the run's length) and its phase starts, and hands
// over the timeline's small pictures and the states it kept at the scene starts; the run takes
// each once.

// `told(events)` is called with the run's length when the worker has answered.
export function createLookAhead(told) {
  let worker = null;  // the worker computing the run ahead, while it runs
  let layout = null;  // what it told, until the run takes it
  let states = null;  // the states it kept at the scene starts, until the run takes them
  let phases = null;  // its phase starts, until the run takes them
  let pictures = null;  // its small pictures ({step, bytes, have, data}), until the run takes them

  function stop() {
    if (worker) worker.terminate();
    worker = null;
  }

  return {
    // A new run ahead, on `files` (the run's data set: [{name, bytes} or {name, file}]) with
    // the program's arguments `args` and environment `env`; one still running is ended.
    start(files, args, env) {
      stop();
      layout = null;
      states = null;
      phases = null;
      pictures = null;
      const started = new Worker('look-ahead.js');
      worker = started;
      started.onmessage = (e) => {
        if (worker !== started) return;  // one that was ended
        layout = [...e.data.starts, e.data.events];
        states = e.data.states;
        phases = e.data.phases;
        pictures = e.data.pictures;
        told(e.data.events);
        stop();
      };
      started.postMessage({ files, args, env });
    },
    stop,
    // The seven scene starts and the run's length (eight numbers), once; else null.
    takeLayout() {
      const told = layout;
      layout = null;
      return told;
    },
    // The phase starts, `count` numbers (scene by scene, -1 where none), once; else null.
    takePhases(count) {
      const told = phases && phases.length === count ? phases : null;
      phases = null;
      return told;
    },
    // The picture of display event `event` when it is `bytes` long, once; else null.
    takePicture(event, bytes) {
      if (!pictures || pictures.bytes !== bytes || event % pictures.step !== 0) return null;
      const i = event / pictures.step;
      if (!pictures.have[i]) return null;
      pictures.have[i] = 0;
      return pictures.data.subarray(i * bytes, (i + 1) * bytes);
    },
    // The state kept at scene `scene`'s start when it is `bytes` long, once; else null.
    takeState(scene, bytes) {
      const state = states && states[scene - 1];
      if (!state || state.length !== bytes) return null;
      states[scene - 1] = null;
      return state;
    },
  };
}
