// SPDX-License-Identifier: MIT
// The run computed ahead for the page's player, in a worker: the program again, headless, from
// the start, on the page's data set and under the viewer's keys so far. It answers with the run's
// shape as its trace tells it (each scene's first display event and the number of events) and
// the states the run kept at the scene starts.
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
    postMessage({ starts, events, states }, states.filter(Boolean).map((b) => b.buffer));
  };
  core = await createLumen({
    noInitialRun: true,
    print() {},
    printErr() {},
    onExit: done,
    preRun: [(m) => Object.assign(m.ENV, env)],
  });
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
