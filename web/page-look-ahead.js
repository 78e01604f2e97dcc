// SPDX-License-Identifier: MIT
// The run computed ahead, for the player's bar and its seeks: the program again in a worker
// (look-ahead.js), headless from the start under the viewer's keys so far. It tells the run's
// shape (each scene's first display event and the run's length) and hands over the states it
// kept at the scene starts; the run takes each once.

// `told(events)` is called with the run's length when the worker has answered.
export function createLookAhead(told) {
  let worker = null;  // the worker computing the run ahead, while it runs
  let layout = null;  // what it told, until the run takes it
  let states = null;  // the states it kept at the scene starts, until the run takes them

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
      const started = new Worker('look-ahead.js');
      worker = started;
      started.onmessage = (e) => {
        if (worker !== started) return;  // one that was ended
        layout = [...e.data.starts, e.data.events];
        states = e.data.states;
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
    // The state kept at scene `scene`'s start when it is `bytes` long, once; else null.
    takeState(scene, bytes) {
      const state = states && states[scene - 1];
      if (!state || state.length !== bytes) return null;
      states[scene - 1] = null;
      return state;
    },
  };
}
