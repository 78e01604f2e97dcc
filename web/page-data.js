// SPDX-License-Identifier: MIT
// The run's data set: the generated one the site carries (data/, listed in data/files.txt), or a
// data folder of the user's own, picked on the start screen or dropped onto it. Both are put in
// the demo's in-memory files, and handed to the run computed ahead.
// Of a folder of one's own only the files the run reads are taken, by name, in any letter case
// as natively: the run reads its files while it runs, from files that must be in memory by then
// (the page's run cannot wait for a file to be read), so a file the run never opens is never
// read, whatever its size. Before that, the program's own data check looks at their names and
// sizes, as --check-data does: a folder a whole run cannot read is shown with what is wrong,
// never played.

// The data check's report (lines of text: a heading, a table with its own heading row, a summary
// line, "exit N"): the table's lines for the files a whole run reads, in the order it reads
// them, each with the names the run asks for it by (its first column), the summary line and the
// exit code.
function readReport(report) {
  const lines = report.trimEnd().split('\n');
  const found = lines[1].indexOf(' found');  // where the first column ends
  return {
    heading: lines[1],
    files: lines.slice(2, -2).map((text) => ({ text,
      names: text.slice(0, found).trim().split(', '),
      good: / good( \(not the generated file\))?$/.test(text) })),
    summary: lines.at(-2),
    code: Number(lines.at(-1).split(' ')[1]),
  };
}

// The names of the files a run reads, as the run asks for them: those the data check lists for
// a folder that holds nothing. `check` is the promised check of a listing.
async function namesTheRunReads(check) {
  return readReport((await check)('')).files.flatMap((file) => file.names);
}

// `check` promises the program's data check, once it is loaded: a listing of "SIZE NAME" lines
// to its report.
export function createDataSet(check) {
  const start = document.getElementById('start');
  const pick = document.getElementById('pick');
  const own = document.getElementById('own');
  const verdicts = document.getElementById('check');
  const names = namesTheRunReads(check);  // promised once, for every folder picked or dropped
  let userFiles = null;              // [{name, file}] of a picked or dropped data folder
  let playable = true;               // whether the check lets a whole run read them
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
    const report = readReport((await check)(userFiles.map((f) => `${f.file.size} ${f.name}`)
      .join('\n')));
    playable = report.code === 0;
    own.querySelector('label').textContent = 'Use another data folder';
    own.querySelector('.state').textContent = playable
      ? userFiles.length + ' files of your own will be used' : '(or drop its files here)';
    showVerdicts(playable ? null : report);
  }
  pick.addEventListener('change', () => { choosing = takeFiles(pick.files); });
  pick.addEventListener('click', (e) => e.stopPropagation());
  own.addEventListener('click', (e) => e.stopPropagation());
  verdicts.addEventListener('click', (e) => e.stopPropagation());

  // What the check found wrong with the folder: every file a line under the table's heading, the
  // bad ones marked and first; null hides the list.
  function showVerdicts(report) {
    verdicts.hidden = !report;
    if (!report) return;
    verdicts.querySelector('.summary').textContent = 'This folder cannot be played: ' +
      report.summary;
    const line = (className, text) => {
      const row = document.createElement('div');
      row.className = className;
      row.textContent = text;
      return row;
    };
    verdicts.querySelector('.files').replaceChildren(line('heading', '  ' + report.heading),
      ...report.files.filter((f) => !f.good).map((f) => line('bad', '\u2717 ' + f.text)),
      ...report.files.filter((f) => f.good).map((f) => line('good', '  ' + f.text)));
  }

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
    // The generated data set, fetched into /data: the files its list names.
    async load(FS) {
      FS.mkdir('/data');
      const list = (await (await fetch('data/files.txt')).text()).split('\n').filter(Boolean);
      await Promise.all(list.map(async (name) => {
        const response = await fetch('data/' + encodeURIComponent(name));
        const bytes = new Uint8Array(await response.arrayBuffer());
        FS.writeFile('/data/' + name, bytes);
        dataSet.push({ name, bytes });
      }));
    },
    // Whether the run can start: no folder of one's own, or one the check found good, once it
    // has been chosen.
    async playable() {
      await choosing;
      return playable;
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
