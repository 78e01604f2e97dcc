// SPDX-License-Identifier: MIT
// Debian's chromium, headless, driven by playwright-core (which downloads no browser of its
// own): the one found on PATH. Without background networking, chromium makes no connections
// of its own, which a closed network would refuse.
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';

export function chromiumPath() {
  for (const dir of (process.env.PATH || '').split(':')) {
    const file = path.join(dir, 'chromium');
    if (dir && fs.existsSync(file)) return file;
  }
  throw new Error('chromium is not on PATH (Debian package chromium)');
}

// The switches every chromium of the tests and benchmarks runs with.
export const chromiumArgs = ['--disable-gpu', '--disable-background-networking',
  '--disable-component-update', '--no-first-run', '--disable-sync',
  '--autoplay-policy=no-user-gesture-required'];

export function launchChromium() {
  return chromium.launch({ executablePath: chromiumPath(), args: chromiumArgs });
}
