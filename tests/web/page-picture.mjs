// SPDX-License-Identifier: MIT
// What the page shows, against the native program's frames: the picture on its canvas, and the
// one moment of a run that docs/web-page.png shows, held here for both the script that makes that
// picture (scripts/make-web-picture.mjs, from scripts/make-docs.sh) and the page test that checks
// it, so that a picture that does not show the native frame cannot be made.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { readPng } from './png.mjs';

// In the page: the picture on its canvas, R, G, B for each pixel.
export function canvasRgb() {
  const c = document.getElementById('screen');
  const rgba = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const rgb = [];
  for (let i = 0; i < rgba.length; i += 4) rgb.push(rgba[i], rgba[i + 1], rgba[i + 2]);
  return rgb;
}

export async function canvasPixels(page) {
  return Buffer.from(await page.evaluate(canvasRgb));
}

// The native program's frame of display event `k` on the data set `data`, looked up through its
// palette: {width, height, rgb}.
export function nativeFrame(demo, data, k) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lumen-frame-'));
  try {
    execFileSync(demo, ['--headless', '--data', data, '--dump-frames', dir, '--dump-events',
      `${k}-${k}`], { stdio: 'ignore', env: { ...process.env, BLASTER: '', GUS: '' } });
    return readPng(fs.readFileSync(path.join(dir, String(k).padStart(6, '0') + '.png')));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The moment docs/web-page.png shows: display event 6800, in scene 5 (the logo whole over the
// morph, a caption under it), on the fast clock, paused there with the bar and its buttons shown,
// in a window of 1024 x 640 (the picture at twice its size).
export const docsEvent = 6800;

// A page of `browser` (playwright-core's) at that moment, from the site at `origin`.
export async function openDocsMoment(browser, origin) {
  const page = await browser.newPage({ viewport: { width: 1024, height: 640 } });
  page.setDefaultTimeout(120000);
  await page.goto(`${origin}/index.html?clock=fast&freeze=${docsEvent}`);
  await page.waitForFunction(() => !document.getElementById('go').disabled);
  await page.click('#start');
  await page.waitForFunction((t) => document.title.endsWith(t), `[frozen ${docsEvent}]`);
  // Keys pressed while the event is held are taken right after it: paused there, the bar shown.
  await page.keyboard.press('Space');
  await page.keyboard.press('Tab');
  await page.evaluate(() => window.lumenContinue());
  // The bar has the run's length once the run computed ahead has told it.
  await page.waitForFunction((k) => window.lumenPaused && window.lumenEvents === k + 1 &&
    window.lumenRunLength !== undefined &&
    getComputedStyle(document.getElementById('bar')).display === 'block', docsEvent);
  return page;
}

// What differs between the page at that moment and the native frame `native` of its event: the
// canvas pixel for pixel, and the screenshot `shot` (PNG bytes) at the centre of each of the
// picture's pixels as shown, in the rows above the player's bar. '' when nothing does.
export async function docsMomentDiffers(page, native, shot) {
  if (!(await canvasPixels(page)).equals(native.rgb)) {
    return `the page's canvas is not the native frame of event ${docsEvent}`;
  }
  const picture = await page.locator('#screen').boundingBox();
  const bar = await page.locator('#bar').boundingBox();
  const { width, rgb } = readPng(shot);
  let rows = 0;
  for (let y = 0; y < native.height; ++y, ++rows) {
    const sy = Math.floor(picture.y + (y + 0.5) * picture.height / native.height);
    if (sy >= bar.y) break;
    for (let x = 0; x < native.width; ++x) {
      const sx = Math.floor(picture.x + (x + 0.5) * picture.width / native.width);
      const at = (sy * width + sx) * 3, want = (y * native.width + x) * 3;
      if (!rgb.subarray(at, at + 3).equals(native.rgb.subarray(want, want + 3))) {
        return `the screenshot's pixel at ${sx}, ${sy} is not the frame's at ${x}, ${y}`;
      }
    }
  }
  return rows < native.height / 2 ? `only ${rows} rows of the picture lie above the bar` : '';
}
