// SPDX-License-Identifier: MIT
// The run's data set: the generated one the site carries (data/, listed in data/files.txt), or a
// data folder of the user's own, picked on the start screen or dropped onto it. Both are put in
// the demo's in-memory files, and handed to the run computed ahead.
// Of a folder of one's own only the files the run reads are taken, by name, in any letter case
// as natively: the run reads its files while it runs, from files that must be in memory by then
// (the page's run cannot wait for a file to be read), so a file the run never opens is never
// read, whatever its size.

// The names of the files a run reads, in their own letter case: the generated data set's, as
// its list tells them.
async function namesTheRunReads() {
  const list = await (await fetch('data/files.txt')).text();
  return list.split('\n').filter(Boolean);
}

export function createDataSet() {
  const start = document.getElementById('start');
  const pick = document.getElementById('pick');
  const own = document.getElementById('own');
  const names = namesTheRunReads();  // promised once, for the built-in set and a folder's
  let userFiles = null;              // [{name, file}] of a picked or dropped data folder
  let dataSet = [];                  // [{name, bytes} or {name, file}] of the run's data set
  let choosing = Promise.resolve();  // the user's files being chosen; the start waits for them

  // Whether the run reads a file of this name: in any letter case, so every spelling of a name
  // is taken and the run chooses among them as natively.
  const reads = names.then((list) => {
    const lower = new Set(list.map((n) => n.toLowerCase()));
    return (name) => lower.has(name.toLowerCase());
  });

  async function takeFiles(list) {
    const wanted = await reads;
    // Only the folder's own files: the data set has no subfolders.
    userFiles = [...list].filter((f) => (f.webkitRelativePath || f.name).split('/').length <= 2 &&
      wanted(f.name)).map((f) => ({ name: f.name, file: f }));
    own.textContent = userFiles.length + ' files of your own will be used';
  }
  pick.addEventListener('change', () => { choosing = takeFiles(pick.files); });
  pick.addEventListener('click', (e) => e.stopPropagation());
  own.addEventListener('click', (e) => e.stopPropagation());

  // A dropped folder's files, or a dropped file; only those of names the run reads.
  async function readEntries(entry) {
    const wanted = await reads;
    const file = (e) => new Promise((r) => e.file(r, () => r(null)));
    if (entry.isFile) return wanted(entry.name) ? [await file(entry)].filter(Boolean) : [];
    const all = await new Promise((resolve) => {
      const reader = entry.createReader();
      const found = [];
      const more = () => reader.readEntries((batch) => {
        if (!batch.length) { resolve(found); return; }
        for (const e of batch) if (e.isFile && wanted(e.name)) found.push(file(e));
        more();
      }, () => resolve(found));
      more();
    });
    return (await Promise.all(all)).filter(Boolean);
  }
  start.addEventListener('dragover', (e) => { e.preventDefault(); start.classList.add('drop'); });
  start.addEventListener('dragleave', () => start.classList.remove('drop'));
  start.addEventListener('drop', (e) => {
    e.preventDefault();
    start.classList.remove('drop');
    // What was dropped can be read during the event only; a start click right after it waits.
    const entries = [...e.dataTransfer.items].map((i) => i.webkitGetAsEntry && i.webkitGetAsEntry())
      .filter(Boolean);
    const files = entries.length ? Promise.all(entries.map(readEntries)).then((l) => l.flat())
      : Promise.resolve([...e.dataTransfer.files]);
    choosing = files.then(takeFiles);
  });

  return {
    // The generated data set, fetched into /data.
    async load(FS) {
      FS.mkdir('/data');
      await Promise.all((await names).map(async (name) => {
        const response = await fetch('data/' + encodeURIComponent(name));
        const bytes = new Uint8Array(await response.arrayBuffer());
        FS.writeFile('/data/' + name, bytes);
        dataSet.push({ name, bytes });
      }));
    },
    // The folder the run reads: the user's own once its files are read in (into /user), else
    // /data.
    async folder(FS) {
      await choosing;
      if (!userFiles) return '/data';
      FS.mkdir('/user');
      dataSet = [];
      for (const f of userFiles) {
        let bytes;
        try {
          bytes = new Uint8Array(await f.file.arrayBuffer());
        } catch (e) {
          continue;  // gone since it was chosen: the run does not find it either
        }
        // The bytes become the in-memory file's own: they are held once.
        FS.writeFile('/user/' + f.name, bytes, { canOwn: true });
        dataSet.push(f);
      }
      return '/user';
    },
    // The run's data set, for the run computed ahead: the generated set's bytes, or the user's
    // files, which the worker reads itself.
    files() { return dataSet; },
  };
}
