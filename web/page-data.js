// SPDX-License-Identifier: MIT
// The run's data set: the generated one the site carries (data/, listed in data/files.txt), or a
// data folder of the user's own, picked on the start screen or dropped onto it. Both are put in
// the demo's in-memory files, and handed to the run computed ahead.

export function createDataSet() {
  const start = document.getElementById('start');
  const pick = document.getElementById('pick');
  const own = document.getElementById('own');
  let userFiles = null;            // [{name, bytes}] of a picked or dropped data folder
  let dataSet = [];                // [{name, bytes}] of the data set the run uses
  let reading = Promise.resolve(); // the user's files being read; the start waits for them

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

  return {
    // The generated data set, fetched into /data.
    async load(FS) {
      const names = await (await fetch('data/files.txt')).text();
      FS.mkdir('/data');
      await Promise.all(names.split('\n').filter(Boolean).map(async (name) => {
        const response = await fetch('data/' + encodeURIComponent(name));
        const bytes = new Uint8Array(await response.arrayBuffer());
        FS.writeFile('/data/' + name, bytes);
        dataSet.push({ name, bytes });
      }));
    },
    // The folder the run reads: the user's own once its files are in (in /user), else /data.
    async folder(FS) {
      await reading;
      if (!userFiles) return '/data';
      FS.mkdir('/user');
      for (const f of userFiles) FS.writeFile('/user/' + f.name, f.bytes);
      dataSet = userFiles;
      return '/user';
    },
    // The run's data set as [{name, bytes}], for the run computed ahead.
    files() { return dataSet; },
  };
}
