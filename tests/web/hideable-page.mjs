// SPDX-License-Identifier: MIT
// A page in a chromium of its own, driven through the DevTools protocol alone
// (chrome-remote-interface), so that the browser hides it when its window is minimised, as it
// hides a viewer's. (playwright-core keeps every page it drives shown: its focus emulation holds
// them visible, whatever another client asks.)
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import CDP from 'chrome-remote-interface';

import { chromiumArgs, chromiumPath } from './browser.mjs';

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `probe` every 100 ms until it gives something true, which it returns; fails after
// `timeout` ms saying `what`.
async function poll(probe, what, timeout = 120000) {
  for (const end = Date.now() + timeout; Date.now() < end; await pause(100)) {
    const value = await probe();
    if (value) return value;
  }
  throw new Error(`timed out waiting for ${what}`);
}

// Opens `url` in a new headless chromium with a window of `width` x `height`.
export async function openHideablePage(url, width = 1280, height = 960) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lumen-hideable-'));
  const args = [...chromiumArgs, '--headless', `--user-data-dir=${profile}`,
    '--remote-debugging-port=0', `--window-size=${width},${height}`, 'about:blank'];
  // Chromium starts as root only without its sandbox; the project's users are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = spawn(chromiumPath(), args, { stdio: 'ignore' });
  // It ends when this process exits, if it has not been closed by then.
  const end = () => browser.kill();
  process.once('exit', end);
  const exited = new Promise((resolve) => browser.on('exit', () => {
    process.off('exit', end);
    resolve();
  }));
  let client = null;
  const close = async () => {
    // Asked to close, it ends its own processes, which write into the profile until they end.
    await client?.Browser.close().catch(() => browser.kill());
    if (!client) browser.kill();
    await exited;
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10 });
  };
  try {
    // The port it listens on, written into its profile once it does.
    const portFile = path.join(profile, 'DevToolsActivePort');
    const port = Number(await poll(() => fs.existsSync(portFile) &&
      fs.readFileSync(portFile, 'utf8').split('\n')[0], 'chromium to listen'));
    const target = (await CDP.List({ port })).find((t) => t.type === 'page');
    client = await CDP({ port, target });
    await client.Page.enable();
    await client.Page.navigate({ url });
    await client.Page.loadEventFired();
    const { windowId } = await client.Browser.getWindowForTarget({ targetId: target.id });

    // `fn(arg)` in the page, as a click would run it (a user's gesture), its result by value.
    const evaluate = async (fn, arg) => {
      const { result, exceptionDetails } = await client.Runtime.evaluate({
        expression: `(${fn})(${JSON.stringify(arg)})`, awaitPromise: true, returnByValue: true,
        userGesture: true });
      if (exceptionDetails) throw new Error(exceptionDetails.exception?.description);
      return result.value;
    };
    return {
      pid: browser.pid,
      evaluate,
      waitFor: (fn, arg, timeout) => poll(() => evaluate(fn, arg), String(fn), timeout),
      // The window 'minimized' (the page hidden) or 'normal' (shown).
      windowState: (state) => client.Browser.setWindowBounds({ windowId,
        bounds: { windowState: state } }),
      // The mouse moved to (x, y) of the page.
      move: (x, y) => client.Input.dispatchMouseEvent({ type: 'mouseMoved', x, y }),
      // A key pressed and released: its DOM code, its key and its key code.
      async press(code, key, keyCode) {
        for (const type of ['keyDown', 'keyUp']) {
          await client.Input.dispatchKeyEvent({ type, code, key, windowsVirtualKeyCode: keyCode });
        }
      },
      close,
    };
  } catch (e) {
    await close();
    throw e;
  }
}
