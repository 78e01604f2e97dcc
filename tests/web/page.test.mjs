// SPDX-License-Identifier: MIT
// The web build in a real browser: Debian's chromium driven by playwright-core, the site served
// on 127.0.0.1. Each check holds the page to the native program: the same trace, the same
// frames, the same keys' effects, the same data files and messages.
//   LUMEN_SITE  the built site (build-web/site)
//   LUMEN_DEMO  the native program, LUMEN_DATA its generated data set
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { serveSite } from '../../scripts/serve-site.mjs';
import { launchChromium } from './browser.mjs';
import { openHideablePage } from './hideable-page.mjs';
import { canvasPixels, canvasRgb, docsEvent, docsMomentDiffers, nativeFrame as nativeFrameOf,
  openDocsMoment } from './page-picture.mjs';
import { readPng } from './png.mjs';

const site = process.env.LUMEN_SITE, demo = process.env.LUMEN_DEMO, data = process.env.LUMEN_DATA;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'lumen-web-'));
let server, browser, origin;

before(async () => {
  server = await serveSite(site);
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  server?.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

// The native program's trace of a headless run; `input` as its --input option.
function nativeTrace(dir, input = '') {
  const file = path.join(scratch, `native-${Math.random().toString(36).slice(2)}.txt`);
  const args = ['--headless', '--data', dir, '--trace', file];
  if (input) args.push('--input', input);
  try {
    // In the scratch folder: a scripted F12 saves its screenshot in the current directory.
    execFileSync(demo, args, { stdio: ['ignore', 'pipe', 'pipe'], cwd: scratch });
  } catch {
    // A run that ends with an error still leaves its trace.
  }
  return fs.readFileSync(file, 'utf8');
}

const nativeFrame = (k) => nativeFrameOf(demo, data, k);

// `init`: a script that runs in the page before its own.
async function openPage(query = '', init = null) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 960 } });
  // A loaded machine may take long over anything; the limits are a net for a hang only.
  page.setDefaultTimeout(120000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  if (init) await page.addInitScript(init);
  await page.goto(`${origin}/index.html${query}`);
  await page.waitForFunction(() => !document.getElementById('go').disabled);
  return { page, errors };
}

async function runToEnd(page) {
  await page.waitForFunction(() => document.title.endsWith('[done]'), null, { timeout: 300000 });
  return page.evaluate(() => ({ trace: window.lumenTrace, code: window.lumenExitCode,
    message: document.getElementById('message').textContent, keys: window.lumenKeys }));
}

// Traces compared line by line, so that a difference names its first line and not whole runs.
function sameTrace(got, want, what = '') {
  if (got === want) return;
  const a = got.split('\n'), b = want.split('\n');
  let i = 0;
  while (i < a.length && a[i] === b[i]) ++i;
  assert.fail(`${what} trace differs at line ${i + 1}: got "${a[i]}", native "${b[i]}" ` +
    `(${a.length} and ${b.length} lines)`);
}

// The number of display events of a run, from its trace.
function runLength(trace) {
  const events = trace.split('\n').filter((l) => /^\d+ [RU] /.test(l));
  return Number(events.at(-1).split(' ')[0]) + 1;
}

function inputScript(keys) {
  const names = { 1: 'esc-down', 129: 'esc-up', 88: 'f12' };
  return keys.filter(([, code]) => code !== 0xd8)
    .map(([k, code]) => `${k}:${names[code] || 'other'}`).join(',');
}

test('a whole run on the fast clock gives the native trace', async () => {
  const { page, errors } = await openPage('?clock=fast');
  await page.click('#start');
  const run = await runToEnd(page);
  assert.equal(run.code, 0);
  assert.ok(run.trace.endsWith('exit 0\n'));
  sameTrace(run.trace, nativeTrace(data));
  assert.deepEqual(errors, []);
  await page.close();
});

test('frames held at events of several scenes are the native frames; F12 saves the one shown',
  async () => {
  const events = [650, 2300, 4200, 7000, 9800];
  const { page } = await openPage(`?clock=fast&freeze=${events.join(',')}`);
  await page.click('#start');
  for (const k of events) {
    await page.waitForFunction((t) => document.title.endsWith(t), `[frozen ${k}]`,
      { timeout: 120000 });
    const want = nativeFrame(k);
    assert.ok((await canvasPixels(page)).equals(want.rgb), `event ${k}`);
    if (k === events[0]) {
      // Keys pressed while held are taken right after the held event, as the window takes them
      // at the display events; the picture saved is the held one.
      const download = page.waitForEvent('download');
      await page.keyboard.press('F12');
      await page.evaluate(() => window.lumenContinue());
      const file = path.join(scratch, 'shot.png');
      await (await download).saveAs(file);
      const shot = readPng(fs.readFileSync(file));
      assert.equal((await download).suggestedFilename(), 'screenshot-0001.png');
      assert.deepEqual([shot.width, shot.height], [320, 200]);
      assert.ok(shot.rgb.equals(want.rgb));
    } else {
      await page.evaluate(() => window.lumenContinue());
    }
  }
  const run = await runToEnd(page);
  // F12 is a key event like any other: the same run natively, with the key where it came.
  sameTrace(run.trace, nativeTrace(data, inputScript(run.keys)));
  await page.close();
});

test('Esc released cuts the running phase short, as natively', async () => {
  const { page } = await openPage('?clock=fast&freeze=300');
  await page.click('#start');
  await page.waitForFunction(() => document.title.endsWith('[frozen 300]'));
  await page.keyboard.down('Escape');
  await page.keyboard.up('Escape');
  await page.evaluate(() => window.lumenContinue());
  const run = await runToEnd(page);
  assert.deepEqual(run.keys, [[300, 0x01], [300, 0x81]]);
  const whole = nativeTrace(data);
  assert.ok(run.trace.split('\n').length < whole.split('\n').length / 2);
  sameTrace(run.trace, nativeTrace(data, '300:esc-down,300:esc-up'));
  await page.close();
});

test('the real clock: 70 display events a second, the music playing on the audio context',
  async () => {
  const { page, errors } = await openPage();
  await page.click('#start');
  await page.waitForFunction(() => window.lumenEvents > 0);
  await page.waitForTimeout(500);
  const at = () => page.evaluate(() => ({ t: performance.now(), events: window.lumenEvents,
    state: window.lumenAudio.context?.state, rate: window.lumenAudio.context?.sampleRate,
    taken: window.lumenAudio.taken, starved: window.lumenAudio.starved }));
  const a = await at();
  await page.waitForTimeout(5000);
  const b = await at();
  const perSecond = (b.events - a.events) / (b.t - a.t) * 1000;
  assert.ok(Math.abs(perSecond - 70) <= 0.7, `${perSecond} display events a second`);
  assert.equal(b.state, 'running');
  assert.equal(b.rate, 20000);
  // The worklet played about as much music as the time that passed, without running dry.
  const played = (b.taken - a.taken) / 20000, passed = (b.t - a.t) / 1000;
  assert.ok(Math.abs(played - passed) < 0.25, `${played} s of music in ${passed} s`);
  assert.equal(b.starved, 0);
  await page.screenshot({ path: path.join(scratch, 'page.png') });
  assert.deepEqual(errors, []);
  await page.close();
});

test('at half speed on the real clock: 35 display events a second, the music at that tempo and ' +
  'where the picture is', async () => {
  const { page, errors } = await openPage();
  await page.click('#start');
  await page.waitForFunction(() => window.lumenEvents > 70);
  await page.keyboard.press('BracketLeft');
  await page.waitForTimeout(1000);
  const at = () => page.evaluate(() => ({ t: performance.now(), events: window.lumenEvents,
    musicAt: window.lumenMusicAt, starved: window.lumenAudio.starved }));
  const a = await at();
  let b = a;
  for (let i = 0; i < 8; ++i) {
    await page.waitForTimeout(500);
    b = await at();
    assert.ok(Math.abs(b.musicAt - b.events / 70) < 0.1, `music at ${b.musicAt} s, event ${b.events}`);
  }
  const perSecond = (b.events - a.events) / (b.t - a.t) * 1000;
  assert.ok(Math.abs(perSecond - 35) <= 0.5, `${perSecond} display events a second`);
  assert.equal(b.starved, 0);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a page the browser gives one frame a second keeps the run and its music at their pace',
  async () => {
  // The browser's animation frames held back to one a second, as for a window it throttles.
  const { page, errors } = await openPage('', () => {
    const waiting = new Map();
    let id = 0;
    window.framesGiven = 0;
    setInterval(() => {
      const due = [...waiting.values()];
      waiting.clear();
      ++window.framesGiven;
      for (const callback of due) callback(performance.now());
    }, 1000);
    window.requestAnimationFrame = (callback) => {
      waiting.set(++id, callback);
      return id;
    };
    window.cancelAnimationFrame = (frame) => waiting.delete(frame);
  });
  await page.click('#start');
  await page.waitForFunction(() => window.lumenEvents > 0, null, { polling: 100 });
  await page.waitForTimeout(1000);
  const at = () => page.evaluate(() => ({ t: performance.now(), events: window.lumenEvents,
    frames: window.framesGiven, taken: window.lumenAudio.taken,
    starved: window.lumenAudio.starved }));
  const a = await at();
  await page.waitForTimeout(4000);
  const b = await at();
  assert.ok(b.frames - a.frames <= 5, `${b.frames - a.frames} animation frames in 4 s`);
  const perSecond = (b.events - a.events) / (b.t - a.t) * 1000;
  assert.ok(Math.abs(perSecond - 70) <= 1, `${perSecond} display events a second`);
  const played = (b.taken - a.taken) / 20000, passed = (b.t - a.t) / 1000;
  assert.ok(Math.abs(played - passed) < 0.25, `${played} s of music in ${passed} s`);
  assert.equal(b.starved, 0);
  assert.deepEqual(errors, []);
  await page.close();
});

test('hidden, the page pauses with the player\'s pause and its audio rests; shown again, the ' +
  'paused frame with the bar, until the viewer plays', async () => {
  const page = await openHideablePage(`${origin}/index.html`);
  try {
    await page.waitFor(() => !document.getElementById('go').disabled);
    await page.evaluate(() => document.getElementById('start').click());
    await page.waitFor(() => window.lumenEvents > 70 &&
      window.lumenAudio.context?.state === 'running');
    // Hidden while the pointer's move shows the bar: it is pinned all the same.
    await page.move(500, 300);
    await page.move(510, 310);
    await page.waitFor(() => getComputedStyle(document.getElementById('bar')).display === 'block');
    const moved = Date.now();
    await page.windowState('minimized');
    await page.waitFor(() => document.hidden && window.lumenPaused &&
      window.lumenAudio.context.state === 'suspended');
    const held = await page.evaluate(() => window.lumenEvents);
    await new Promise((resolve) => setTimeout(resolve, 1500));
    assert.equal(await page.evaluate(() => window.lumenEvents), held);
    await page.windowState('normal');
    await page.waitFor(() => !document.hidden &&
      getComputedStyle(document.getElementById('bar')).display === 'block');
    // Still there once the move's while is over (2.5 s), and the page has drawn since.
    await new Promise((resolve) => setTimeout(resolve, Math.max(0, moved + 3000 - Date.now())));
    const shown = await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() =>
      requestAnimationFrame(() => resolve({ events: window.lumenEvents, paused: window.lumenPaused,
        state: window.lumenAudio.context.state,
        bar: getComputedStyle(document.getElementById('bar')).display })))));
    assert.deepEqual(shown, { events: held, paused: true, state: 'suspended', bar: 'block' });
    const pixels = Buffer.from(await page.evaluate(canvasRgb));
    assert.ok(pixels.equals(nativeFrame(held - 1).rgb), `event ${held - 1}`);
    await page.press('Space', ' ', 32);
    await page.waitFor((n) => window.lumenEvents > n + 35 &&
      window.lumenAudio.context.state === 'running', held);
    // The pause and the bar were the player's keys, which never reach the demo.
    assert.deepEqual(await page.evaluate(() => window.lumenKeys), []);
  } finally {
    await page.close();
  }
});

// The native program's key table as --help prints it: [keys, what they do] for each entry.
function nativeKeyTable() {
  const help = execFileSync(demo, ['--help'], { encoding: 'utf8' });
  const entries = [];
  for (const line of help.split('keys in the window:\n')[1].split('\n')) {
    if (/^  \S/.test(line)) entries.push([line.slice(2, 24).trim(), '']);
    if (line.length > 24) entries.at(-1)[1] = `${entries.at(-1)[1]} ${line.slice(24).trim()}`.trim();
  }
  return entries;
}

// The places on the player's bar as it lies now, by the bar's own layout (lumenBarAt): each
// button's centre by its tooltip, and the timeline's middle row and ends, in the page's pixels.
async function barPlaces(page) {
  return page.evaluate(() => {
    const box = document.getElementById('screen').getBoundingClientRect();
    const found = {};
    for (let y = Math.ceil(box.top + box.height * 3 / 4); y < box.bottom; ++y) {
      for (let x = Math.ceil(box.left); x < box.right; ++x) {
        const what = window.lumenBarAt(x, y).replace(/^timeline .*/, 'timeline')
          .replace(/^button /, '');
        if (!what) continue;
        const p = found[what] ||= { left: x, right: x, top: y, bottom: y };
        [p.left, p.right] = [Math.min(p.left, x), Math.max(p.right, x)];
        p.bottom = y;
      }
    }
    for (const p of Object.values(found)) [p.x, p.y] = [(p.left + p.right) / 2, (p.top + p.bottom) / 2];
    return found;
  });
}

// The pointer to (x, y), moving there from close by: the bar shows while the pointer moves.
async function pointTo(page, x, y) {
  await page.mouse.move(x - 3, y - 3);
  await page.mouse.move(x, y);
}

// The rows of the bar's layer: the band, the band and a tooltip, or the panel of keys.
const barRows = (page) => page.evaluate(() => {
  const bar = document.getElementById('bar');
  return getComputedStyle(bar).display === 'block' ? bar.height : 0;
});

test('the start screen: a still of the demo, the run\'s length and the credits in a line; the ' +
  'program\'s own key table in a panel that ? and the button open, ? Esc and a click close; in ' +
  'the run, ? and the bar\'s button open the player\'s own panel', async () => {
  const { page, errors } = await openPage('?clock=fast&freeze=300');
  const screen = await page.evaluate(() => ({ still: document.getElementById('still').naturalWidth,
    line: document.querySelector('#start .line').textContent.replace(/\s+/g, ' ') }));
  assert.equal(screen.still, 640);
  const seconds = Math.floor(runLength(nativeTrace(data)) / 70);
  const length = `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
  assert.match(screen.line, new RegExp(`^${length} .* code Tamberknot .* music Quilloren`));
  const open = () => page.evaluate(() => !document.getElementById('help').hidden);
  const expectOpen = async (want, what) => assert.equal(await open(), want, what);
  // On the start screen, which the panel's button does not start.
  await page.keyboard.press('?');
  await expectOpen(true, '? opens');
  assert.deepEqual(await page.$$eval('#help-keys tr',
    (rows) => rows.map((row) => [...row.cells].map((cell) => cell.textContent))), nativeKeyTable());
  await page.keyboard.press('?');
  await expectOpen(false, '? closes');
  await page.click('#start .keys');
  await expectOpen(true, 'the start screen\'s button opens');
  assert.ok(await page.isVisible('#start'));
  await page.keyboard.press('Escape');
  await expectOpen(false, 'Esc closes');
  // In the run ? is the player's key, and its panel covers the whole picture, as in the window;
  // the start screen's stays closed. Neither ? nor the bar's button reaches the demo.
  await page.click('#start');
  await page.waitForFunction(() => document.title.endsWith('[frozen 300]'));
  await page.keyboard.press('Space');
  await page.evaluate(() => window.lumenContinue());
  await page.waitForFunction(() => window.lumenPaused);
  const height = (await page.locator('#screen').boundingBox()).height;
  const panel = (want) => page.waitForFunction(([h, on]) => {
    const bar = document.getElementById('bar');
    return (getComputedStyle(bar).display === 'block' && bar.height === h) === on;
  }, [height, want]);
  await page.keyboard.press('?');
  await panel(true);
  await expectOpen(false, 'the start screen\'s panel stays closed in the run');
  await page.keyboard.press('?');
  await panel(false);
  await pointTo(page, 500, 300);
  const keys = (await barPlaces(page))['The keys (?)'];
  await pointTo(page, keys.x, keys.y);
  await page.mouse.click(keys.x, keys.y);
  await panel(true);
  await page.keyboard.press('?');
  await panel(false);
  await page.keyboard.press('Space');
  const run = await runToEnd(page);
  assert.deepEqual(run.keys, []);
  sameTrace(run.trace, nativeTrace(data));
  assert.deepEqual(errors, []);
  await page.close();
});

test('the moment docs/web-page.png shows: paused with the bar, the page\'s canvas and its ' +
  'picture in the screenshot are the native frame', async () => {
  const page = await openDocsMoment(browser, origin);
  assert.equal(await docsMomentDiffers(page, nativeFrame(docsEvent), await page.screenshot()), '');
  await page.close();
});

// A data folder of one's own: the generated set with every name in upper case, changed by
// `change(dir)`.
function ownFolder(name, change) {
  const dir = path.join(scratch, name);
  fs.mkdirSync(dir);
  for (const f of fs.readdirSync(data)) {
    if (f.startsWith('.')) continue;
    fs.copyFileSync(path.join(data, f), path.join(dir, f.toUpperCase()));
  }
  change(dir);
  return dir;
}

test('a picked data folder is checked first: one without a file and with one cut short is listed ' +
  'with both verdicts and not played; a good one, names in any letter case, plays', async () => {
  const damaged = ownFolder('damaged', (d) => {
    fs.rmSync(path.join(d, 'TUN128.COL'));
    fs.truncateSync(path.join(d, 'END3.RAW'), 1000);
  });
  const own = ownFolder('own', (d) => {
    const p = path.join(d, 'MIXDD.COL');
    fs.writeFileSync(p, Buffer.from(fs.readFileSync(p).map((v) => 63 - v)));
  });
  const { page, errors } = await openPage('?clock=fast');
  await page.setInputFiles('#pick', damaged);
  await page.waitForSelector('#check:not([hidden])');
  const bad = await page.$$eval('#check .bad', (rows) => rows.map((r) => r.textContent));
  assert.deepEqual(bad.map((line) => line.split(/\s+/).filter(Boolean)), [
    ['\u2717', 'tun128.col', '-', '768', '-', 'scene', '4', 'missing'],
    ['\u2717', 'end3.raw', 'END3.RAW', '64000', '1000', 'scene', '7', 'short']]);
  assert.equal(await page.$$eval('#check .good', (rows) => rows.length), 58);
  assert.match(await page.textContent('#check .summary'), /60 files: 58 good, 1 missing, 1 short/);
  await page.click('#start');
  await page.waitForTimeout(500);
  assert.deepEqual(await page.evaluate(() => ({ events: window.lumenEvents,
    start: getComputedStyle(document.getElementById('start')).display })),
  { events: 0, start: 'flex' });
  // Another folder, a good one: the list goes, and the run plays on it as natively.
  await page.setInputFiles('#pick', own);
  await page.waitForSelector('#check', { state: 'hidden' });
  await page.click('#start');
  const run = await runToEnd(page);
  assert.equal(run.code, 0);
  sameTrace(run.trace, nativeTrace(own));
  assert.notEqual(run.trace, nativeTrace(data));
  assert.deepEqual(errors, []);
  await page.close();
});

// A file the size of a film beside the data set (sparse on disk, a blob made of one small part in
// the page) is never read: picked or dropped, only the data set's files are taken, and the run
// and the run computed ahead play as natively.
test('a data folder that also holds a 1.5 GB file: only the data set is taken, and the run plays',
  async () => {
  const large = 1.5 * 2 ** 30;
  const dir = ownFolder('large', (d) => {
    fs.writeFileSync(path.join(d, 'FILM.MKV'), '');
    fs.truncateSync(path.join(d, 'FILM.MKV'), large);
  });
  const dataFiles = fs.readdirSync(data).filter((f) => !f.startsWith('.')).length;
  const want = nativeTrace(dir);
  for (const how of ['pick', 'drop']) {
    const { page, errors } = await openPage('?clock=fast&freeze=100');
    if (how === 'pick') {
      await page.setInputFiles('#pick', dir);
    } else {
      const files = fs.readdirSync(dir).filter((f) => f !== 'FILM.MKV')
        .map((f) => [f, fs.readFileSync(path.join(dir, f)).toString('base64')]);
      const dropped = await page.evaluateHandle(([list, size]) => {
        const transfer = new DataTransfer();
        for (const [name, base64] of list) {
          const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
          transfer.items.add(new File([bytes], name));
        }
        const mib = new Blob([new Uint8Array(1 << 20)]);
        transfer.items.add(new File(new Array(size / (1 << 20)).fill(mib), 'FILM.MKV'));
        return transfer;
      }, [files, large]);
      await page.dispatchEvent('#start', 'drop', { dataTransfer: dropped });
    }
    await page.click('#start');
    await page.waitForFunction(() => document.title.endsWith('[frozen 100]'));
    // The run computed ahead, in its worker, reads the same files.
    await page.waitForFunction((n) => window.lumenRunLength === n, runLength(want));
    await page.evaluate(() => window.lumenContinue());
    const run = await runToEnd(page);
    assert.equal(run.code, 0, how);
    sameTrace(run.trace, want, how);
    assert.equal(await page.textContent('#own .state'),
      `${dataFiles} files of your own will be used`);
    assert.deepEqual(errors, [], how);
    await page.close();
  }
});

// Each player's key in turn, and the display event it holds the run at; the page's frame there is
// the native one. From event 4200 in scene 4 (scene starts: 1869, 3076).
const playerSteps = [
  ['Space', 4200], ['Period', 4201], ['Comma', 4200], ['ArrowLeft', 3850], ['PageUp', 3076],
  ['PageUp', 1869], ['PageDown', 3076], ['ArrowRight', 3426], ['Home', 0], ['Period', 1],
];

test('the player\'s keys pause, step and seek to the native frames; the trace is the run\'s own',
  async () => {
  const { page, errors } = await openPage('?clock=fast&freeze=4200');
  await page.click('#start');
  await page.waitForFunction(() => document.title.endsWith('[frozen 4200]'), null,
    { timeout: 120000 });
  for (const [key, k] of playerSteps) {
    await page.keyboard.press(key);
    if (k === 4200 && key === 'Space') await page.evaluate(() => window.lumenContinue());
    await page.waitForFunction((n) => window.lumenPaused && window.lumenEvents === n + 1, k,
      { timeout: 120000 });
    assert.ok((await canvasPixels(page)).equals(nativeFrame(k).rgb), `${key}: event ${k}`);
  }
  // The bar lies over the picture, never in it.
  await page.keyboard.press('Tab');
  await page.waitForFunction(() => getComputedStyle(document.getElementById('bar')).display === 'block');
  assert.ok((await canvasPixels(page)).equals(nativeFrame(1).rgb));
  await page.keyboard.press('Space');
  const run = await runToEnd(page);
  // The run as if no seek had happened, and one line for each seek.
  const lines = run.trace.split('\n');
  assert.equal(lines.filter((l) => l.startsWith('seek ')).length, playerSteps.length - 3);
  sameTrace(lines.filter((l) => !l.startsWith('seek ')).join('\n'), nativeTrace(data));
  assert.deepEqual(errors, []);
  await page.close();
});

test('on the real clock a pause holds the run and the music, a seek plays the music from there, ' +
  'mute silences it', async () => {
  const { page, errors } = await openPage();
  await page.click('#start');
  await page.waitForFunction(() => window.lumenEvents > 70);
  const at = () => page.evaluate(() => ({ events: window.lumenEvents, paused: window.lumenPaused,
    musicAt: window.lumenMusicAt, taken: window.lumenAudio.taken }));
  await page.keyboard.press('Space');
  await page.waitForFunction(() => window.lumenPaused);
  // The worklet stops: what it reports having played stays the same for half a second (while it
  // plays it reports every 1024 frames).
  await page.waitForFunction(() => {
    const now = performance.now(), taken = window.lumenAudio.taken;
    if (taken !== window.heldTaken) [window.heldTaken, window.heldSince] = [taken, now];
    return now - window.heldSince > 500;
  }, null, { polling: 50, timeout: 60000 });
  const a = await at();
  await page.waitForTimeout(1000);
  const b = await at();
  assert.equal(b.events, a.events);
  assert.equal(b.taken, a.taken);
  // Paused, 5 s on; then on from there: the music is where that event lies in the run.
  await page.keyboard.press('ArrowRight');
  await page.waitForFunction((n) => window.lumenPaused && window.lumenEvents === n + 350,
    a.events, { timeout: 60000 });
  await page.keyboard.press('Space');
  await page.waitForFunction((n) => window.lumenEvents > n + 35, a.events + 350);
  const c = await at();
  assert.equal(c.paused, false);
  assert.ok(Math.abs(c.musicAt - c.events / 70) < 0.5, `music at ${c.musicAt} s, event ${c.events}`);
  // Muted, the worklet is handed silence from then on; unmuted, the music again.
  await page.evaluate(() => {
    const audio = window.lumenAudio, hand = audio.block.bind(audio);
    window.lumenPeaks = [];
    audio.block = (bytes) => {
      const samples = new Int16Array(bytes.buffer, bytes.byteOffset, bytes.byteLength >> 1);
      window.lumenPeaks.push(samples.reduce((m, v) => Math.max(m, Math.abs(v)), 0));
      hand(bytes);
    };
  });
  const blocks = (test) => page.waitForFunction(test, null, { timeout: 60000 });
  await page.keyboard.press('KeyM');
  await blocks(() => window.lumenPeaks.length > 10 && window.lumenPeaks.slice(-10).every((p) => p === 0));
  await page.keyboard.press('KeyM');
  await blocks(() => window.lumenPeaks.slice(-3).every((p) => p > 0));
  // A key that changes what follows has the run computed ahead again, under it: the bar's length
  // is then the native run's under the same keys.
  await page.keyboard.down('Escape');
  await page.keyboard.up('Escape');
  await page.waitForFunction(() => window.lumenKeys.length === 2);
  const keys = await page.evaluate(() => window.lumenKeys);
  const length = runLength(nativeTrace(data, inputScript(keys)));
  assert.ok(length < runLength(nativeTrace(data)));
  await page.waitForFunction((n) => window.lumenRunLength === n, length, { timeout: 120000 });
  assert.deepEqual(errors, []);
  await page.close();
});

test('full screen by key and by the bar\'s button; the bar\'s buttons by mouse and by touch; its ' +
  'timeline by a click and a touch', async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 960 },
    hasTouch: true });
  const page = await context.newPage();
  page.setDefaultTimeout(120000);
  await page.goto(`${origin}/index.html?clock=fast&freeze=650`);
  await page.waitForFunction(() => !document.getElementById('go').disabled);
  await page.click('#start');
  await page.waitForFunction(() => document.title.endsWith('[frozen 650]'), null,
    { timeout: 120000 });
  const full = (on) => page.waitForFunction((want) => (document.fullscreenElement !== null) === want,
    on, { timeout: 120000 });
  await page.keyboard.press('F11');
  await full(true);
  await page.keyboard.press('F11');
  await full(false);
  // The bar pinned, so that it shows however long the machine takes between the steps.
  await page.keyboard.press('Tab');
  await page.evaluate(() => window.lumenContinue());
  const places = await barPlaces(page);
  const button = (tip) => places[tip];
  const click = async ({ x, y }) => {
    await pointTo(page, x, y);
    await page.mouse.click(x, y);
  };
  const tap = ({ x, y }) => page.touchscreen.tap(x, y);
  await click(button('Pause and go on (Space)'));
  await page.waitForFunction(() => window.lumenPaused);
  const paused = await page.evaluate(() => window.lumenEvents);
  await click(button('Full screen (F11)'));
  await full(true);
  await tap(button('Full screen (F11)'));
  await full(false);
  await tap(button('One display event on, paused (.)'));
  await page.waitForFunction((n) => window.lumenPaused && window.lumenEvents === n + 1, paused);
  await click(button('One display event on, paused (.)'));
  await page.waitForFunction((n) => window.lumenPaused && window.lumenEvents === n + 2, paused);
  assert.ok((await canvasPixels(page)).equals(nativeFrame(paused + 1).rgb));
  // The timeline's length comes from the run computed ahead: the native run's. A click and a
  // touch on it go to the event there, and stay paused.
  const length = runLength(nativeTrace(data));
  await page.waitForFunction((n) => window.lumenRunLength === n, length, { timeout: 120000 });
  const line = (await barPlaces(page)).timeline;
  for (const [fraction, how] of [[0.5, click], [0.8, tap]]) {
    const x = Math.round(line.left + (line.right - line.left) * fraction), y = line.y;
    const k = Number((await page.evaluate(([px, py]) => window.lumenBarAt(px, py), [x, y]))
      .split(' ')[1]);
    assert.ok(Math.abs(k - fraction * length) < length / 100, `${fraction}: event ${k}`);
    await how({ x, y });
    await page.waitForFunction((n) => window.lumenPaused && window.lumenEvents === n + 1, k,
      { timeout: 120000 });
    assert.ok((await canvasPixels(page)).equals(nativeFrame(k).rgb), `${how.name}: event ${k}`);
  }
  await context.close();
});

// The band of the bar's layer, as drawn: {width, height, data} (R, G, B, A).
const barBand = (page) => page.evaluate(() => {
  const bar = document.getElementById('bar');
  const { width, height, data } = bar.getContext('2d').getImageData(0, 0, bar.width, bar.height);
  return { width, height, data: [...data] };
});

// Whether `band` shows the small picture of `frame` (the native frame {rgb} of a moment): every
// fourth pixel of every fourth row of the screen, from the third, each as a square of the same
// colour of any size.
function showsPicture(band, frame) {
  const rgbAt = (x, y) => band.data.slice((y * band.width + x) * 4, (y * band.width + x) * 4 + 3)
    .join();
  const want = (px, py) => [...frame.rgb.subarray(((4 * py + 2) * 320 + 4 * px + 2) * 3,
    ((4 * py + 2) * 320 + 4 * px + 2) * 3 + 3)].join();
  const first = want(0, 0);
  for (let size = 1; size <= 8; ++size) {
    for (let y = 0; y + 50 * size <= band.height; ++y) {
      for (let x = 0; x + 80 * size <= band.width; ++x) {
        if (rgbAt(x, y) !== first) continue;
        let all = true;
        for (let py = 0; all && py < 50; ++py) {
          for (let px = 0; all && px < 80; ++px) {
            all = rgbAt(x + px * size, y + py * size) === want(px, py);
          }
        }
        if (all) return true;
      }
    }
  }
  return false;
}

test('resting on the timeline shows the moment there in a tooltip with its picture, ahead of ' +
  'the run too; dragging along it shows the native frame under the pointer and lands where let go, paused', async () => {
  const { page, errors } = await openPage('?clock=fast&freeze=2300');
  await page.click('#start');
  await page.waitForFunction(() => document.title.endsWith('[frozen 2300]'));
  await page.keyboard.press('Space');
  await page.keyboard.press('Tab');
  await page.evaluate(() => window.lumenContinue());
  await page.waitForFunction(() => window.lumenPaused && window.lumenRunLength > 0);
  await pointTo(page, 500, 300);
  const line = (await barPlaces(page)).timeline;
  const band = await barRows(page);
  const at = (fraction) => Math.round(line.left + (line.right - line.left) * fraction);
  const eventAt = async (x) => Number((await page.evaluate(([px, py]) => window.lumenBarAt(px, py),
    [x, line.y])).split(' ')[1]);
  // A moment the run has shown: its picture is kept (one every 35 events).
  const x = at(0.15), k = await eventAt(x);
  assert.ok(k > 0 && k < 2300, `event ${k}`);
  await pointTo(page, x, line.y);
  await page.waitForFunction((rows) => {
    const bar = document.getElementById('bar');
    return bar.height > rows + 50;
  }, band);
  assert.ok(showsPicture(await barBand(page), nativeFrame(k - k % 35)), `no picture of event ${k}`);
  // And one the run has not reached: the run computed ahead kept its picture too.
  const xAhead = at(0.8), ahead = await eventAt(xAhead);
  assert.ok(ahead > 2300, `event ${ahead}`);
  await pointTo(page, xAhead, line.y);
  const wanted = nativeFrame(ahead - ahead % 35);
  let shown = false;
  for (let tries = 0; tries < 50 && !shown; ++tries) {
    shown = showsPicture(await barBand(page), wanted);
    if (!shown) await page.waitForTimeout(100);
  }
  assert.ok(shown, `no picture of event ${ahead}, which the run has not reached`);
  await pointTo(page, x, line.y);
  // Down on the timeline, along it, and let go further on: each stop shows its event's frame.
  await page.mouse.down();
  let from = x;
  for (const fraction of [0.3, 0.4, 0.45]) {
    const to = at(fraction), target = await eventAt(to);
    for (let step = 1; step <= 8; ++step) await page.mouse.move(from + (to - from) * step / 8, line.y);
    from = to;
    if (fraction === 0.45) await page.mouse.up();
    await page.waitForFunction((n) => window.lumenPaused && window.lumenEvents === n + 1, target);
    assert.ok((await canvasPixels(page)).equals(nativeFrame(target).rgb), `event ${target}`);
  }
  assert.deepEqual(errors, []);
  await page.close();
});
