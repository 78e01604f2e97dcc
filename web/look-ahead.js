// SPDX-License-Identifier: MIT
// The run computed ahead for the page's player, in a worker: the program again, headless, from
// the start, on the page's data set and under the viewer's keys so far. It answers with the run's
// shape as its trace tells it (each scene's first display event and the number of events), the
// phase starts and the timeline's small pictures the run kept, and the states it kept at the
// scene starts.
'use strict';

importScripts('demo.js');

onmessage = async ({ data: { files, args, env } }) => {
  let core = null;
  const done = () => {
    const starts = new Array(7).fill(-1);
    let events = 0;
    let text = '';
    try {
      text = core.FS.readFile('/out/trace.txt', { encoding: 'utf8' });
    } catch (e) {
      // No trace: nothing to tell.
    }
    let scene = 0;
    for (const line of text.split('\n')) {
      const m = /^scene (\d) /.exec(line);
      if (m) {
        scene = Number(m[1]);
        continue;
      }
      const e = /^(\d+) [RU] /.exec(line);
      if (!e) continue;
      const k = Number(e[1]);
      if (scene >= 1 && scene <= 7 && starts[scene - 1] < 0) starts[scene - 1] = k;
      scene = 0;
      events = k + 1;
    }
    const bytes = core._lumenStateBytes();
    const states = starts.map((start, s) => {
      const at = start >= 0 && bytes > 0 ? core._lumenKeptState(s + 1) : 0;
      return at ? core.HEAPU8.slice(at, at + bytes) : null;
    });
    // Every phase start, scene by scene (-1: not reached), and the pictures, one every `step`
    // events, `bytes` each, `have` saying which of them the run kept.
    const phaseCount = core._lumenPhaseCount();
    const phases = [];
    for (let s = 1; s <= 7; ++s) {
      for (let p = 0; p < phaseCount; ++p) phases.push(core._lumenFoundPhaseStart(s, p));
    }
    const step = core._lumenPreviewEvents();
    const size = core._lumenPreviewBytes();
    const count = Math.ceil(events / step);
    const pictures = { step, bytes: size, have: new Uint8Array(count), data: new Uint8Array(count * size) };
    for (let i = 0; i < count; ++i) {
      const at = core._lumenPreview(i * step);
      if (!at) continue;
      pictures.have[i] = 1;
      pictures.data.set(core.HEAPU8.subarray(at, at + size), i * size);
    }
    postMessage({ starts, events, states, phases, pictures },
      [...states.filter(Boolean).map((b) => b.buffer), pictures.data.buffer]);
  };
  core = await createLumen({
    noInitialRun: true,
    print() {},
    printErr() {},
    onExit: done,
    preRun: [(m) => Object.assign(m.ENV, env)],
  });
  core._lumenKeepRunFindings();
  core.FS.mkdir('/data');
  core.FS.mkdir('/out');
  // The user's own files come as files, read here: only those of the names the run reads.
  for (const f of files) {
    const bytes = f.bytes || new Uint8Array(await f.file.arrayBuffer());
    core.FS.writeFile('/data/' + f.name, bytes, { canOwn: true });
  }
  try {
    core.callMain(args);
  } catch (e) {
    // The run's end unwinds the stack with an ExitStatus; done() has answered then.
  }
};
