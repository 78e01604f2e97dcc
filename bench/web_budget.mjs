// SPDX-License-Identifier: MIT
// The web build's budgets, measured: the site's transfer size gzip-compressed (at most 2 MiB),
// the first frame after the start click (within 1 s), the CPU the page takes while it plays in
// real time (Debian's chromium, headless, software rendering), as a share of one core, and the
// CPU it takes hidden (at most 1 % of a core).
// Run through bench/web_budget.sh, which also measures the native window beside it.
// usage: node bench/web_budget.mjs SITE_DIR [SECONDS]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { serveSite } from '../scripts/serve-site.mjs';
import { launchChromium } from '../tests/web/browser.mjs';
import { openHideablePage } from '../tests/web/hideable-page.mjs';

const site = process.argv[2];
const seconds = Number(process.argv[3] || 10);
let failed = false;

// What the page loads: its files, the start screen's still and every file of the data set.
function transferSize() {
  const files = fs.readdirSync(site).filter((f) => /\.(html|js|wasm|png)$/.test(f));
  files.push('data/files.txt');
  for (const name of fs.readFileSync(path.join(site, 'data/files.txt'), 'utf8').split('\n'))
    if (name) files.push('data/' + name);
  let raw = 0, gz = 0;
  const parts = {};
  for (const f of files) {
    const bytes = fs.readFileSync(path.join(site, f));
    const packed = zlib.gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    gz += packed;
    const part = f.startsWith('data/') ? 'data set' : f.endsWith('.wasm') ? 'wasm'
      : f.endsWith('.png') ? 'still' : 'page and script';
    parts[part] = (parts[part] || 0) + packed;
  }
  return { raw, gz, parts };
}

const mib = (n) => (n / 1048576).toFixed(2) + ' MiB';
const size = transferSize();
const sizeOk = size.gz <= 2 * 1048576;
failed ||= !sizeOk;
console.log(`site: ${mib(size.raw)}, ${mib(size.gz)} gzip-compressed ` +
  `(${Object.entries(size.parts).map(([k, v]) => `${k} ${mib(v)}`).join(', ')}); ` +
  `budget 2 MiB: ${sizeOk ? 'within' : 'OVER'}`);

// CPU ticks of all the descendants of a process (here: the browser this script started), and of
// the process itself with `itself`, from /proc.
function descendantTicks(pid, itself = false) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(f[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push({ pid: Number(entry), ticks: Number(f[11]) + Number(f[12]) });
    } catch {
      // gone meanwhile
    }
  }
  let total = 0;
  if (itself) {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    total += Number(f[11]) + Number(f[12]);
  }
  const walk = (p) => {
    for (const c of children.get(p) || []) {
      total += c.ticks;
      walk(c.pid);
    }
  };
  walk(pid);
  return total;
}

const hz = 100;  // the kernel's clock ticks a second on Linux
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The share of one core that the process `pid` and its descendants take over `seconds`.
async function cpuShare(pid, itself) {
  const t0 = descendantTicks(pid, itself), s0 = performance.now();
  await pause(seconds * 1000);
  const t1 = descendantTicks(pid, itself), s1 = performance.now();
  return (t1 - t0) / hz / ((s1 - s0) / 1000) * 100;
}

const server = await serveSite(site);
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await launchChromium();
try {
  const firsts = [];
  for (let i = 0; i < 3; ++i) {
    const page = await browser.newPage({ viewport: { width: 1280, height: 960 } });
    await page.goto(origin + '/index.html');
    await page.waitForFunction(() => !document.getElementById('go').disabled);
    await page.click('#start');
    await page.waitForFunction(() => window.lumenFirstFrameMs !== undefined);
    firsts.push(await page.evaluate(() => window.lumenFirstFrameMs));
    if (i < 2) await page.close();
    else {
      // The last page plays on: its CPU in real time, once the run computed ahead (in a worker,
      // for the player's bar) has answered.
      await page.waitForFunction(() => window.lumenLookAheadMs !== undefined, null,
        { timeout: 60000 });
      const ahead = await page.evaluate(() => window.lumenLookAheadMs);
      console.log(`the run computed ahead: its answer ${ahead.toFixed(0)} ms after the click`);
      await page.waitForTimeout(1000);
      const share = await cpuShare(process.pid, false);
      const events = await page.evaluate(() => window.lumenEvents);
      console.log(`page: CPU ${share.toFixed(1)}% of one core (chromium's processes, headless, ` +
        `software rendering) over ${seconds} s, at display event ${events}`);
    }
  }
  const worst = Math.max(...firsts);
  const firstOk = worst <= 1000;
  failed ||= !firstOk;
  const times = firsts.map((t) => t.toFixed(0) + ' ms').join(', ');
  console.log(`first frame after the click: ${times}; ` +
    `budget 1 s: ${firstOk ? 'within' : 'OVER'}`);
} finally {
  await browser.close();
}

// Hidden, the page pauses its run and its audio device rests: measured on a page in a chromium of
// its own that the protocol can hide (tests/web/hideable-page.mjs), playing first, then with its
// window minimised.
try {
  const page = await openHideablePage(origin + '/index.html');
  try {
    await page.waitFor(() => !document.getElementById('go').disabled);
    await page.evaluate(() => document.getElementById('start').click());
    await page.waitFor(() => window.lumenLookAheadMs !== undefined);
    await pause(1000);
    const playing = await cpuShare(page.pid, true);
    await page.windowState('minimized');
    await page.waitFor(() => window.lumenPaused &&
      window.lumenAudio.context?.state === 'suspended');
    await pause(1000);
    const hidden = await cpuShare(page.pid, true);
    const hiddenOk = hidden <= 1;
    failed ||= !hiddenOk;
    console.log(`hidden page: CPU ${hidden.toFixed(2)}% of one core over ${seconds} s, paused ` +
      `with its audio suspended (its chromium's processes; ${playing.toFixed(1)}% while it ` +
      `played); budget 1%: ${hiddenOk ? 'within' : 'OVER'}`);
  } finally {
    await page.close();
  }
} finally {
  server.close();
}
process.exit(failed ? 1 : 0);
