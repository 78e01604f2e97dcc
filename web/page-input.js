// SPDX-License-Identifier: MIT
// The page's input: keys, and the mouse or a finger over the picture, queued for the demo, which
// takes them at its next display event, as the window queues its own. Each is [kind, key, down,
// repeat, alt, x, y, width, height]: kind 1 a key (key: its index in the key names the demo
// hands over, or -1 for any other key); 2, 3, 4 and 5 the pointer moved over the picture, its
// button went down (a finger touched), went up, or it left the picture (x, y in the picture's
// device pixels, of width x height). The player does the rest: the bar, its buttons, its timeline.

const kKey = 1, kMove = 2, kDown = 3, kUp = 4, kLeave = 5;

// `running()` tells whether a run is on (input is taken only then); `screen` is the page's
// picture (page-screen.js), `help` its help panel (page-help.js), whose keys are its own.
export function createInput(running, screen, help) {
  const inputs = [];   // what the demo has not taken yet, oldest first
  let keyNames = [];   // the DOM key codes the demo tells apart, in its own order
  const asked = new Set();  // codes of the keys pressed as `?`, whose releases are `?` too
  const frame = screen.frame;

  // The key's name for the demo: its code, or `?` for whatever key types one on this keyboard.
  function nameOf(e, down) {
    if (down ? e.key === '?' : asked.has(e.code)) {
      if (down) asked.add(e.code); else asked.delete(e.code);
      return '?';
    }
    return e.code;
  }

  function onKey(e, down) {
    if (help.takesKey(e, down) || !running()) return;
    if (down && (e.code === 'F11' || (e.code === 'Enter' && e.altKey))) {
      e.preventDefault();
      screen.toggleFullscreen();
    }
    const name = nameOf(e, down);
    // Keys the browser would act on itself while they belong to the demo or the player.
    if (keyNames.includes(name) && name !== 'F11') e.preventDefault();
    inputs.push([kKey, keyNames.indexOf(name), down ? 1 : 0, e.repeat ? 1 : 0, e.altKey ? 1 : 0,
      0, 0, 0, 0]);
  }
  addEventListener('keydown', (e) => onKey(e, true));
  addEventListener('keyup', (e) => onKey(e, false));

  // The pointer over the picture, in its device pixels. Moves come many to a frame: the latest
  // stands for those the demo has not taken yet.
  let last = null;  // the pointer as last queued, for a touch the browser cancels
  function queuePointer(kind, e) {
    const pointer = [kind, -1, 0, 0, 0, ...screen.pointAt(e.clientX, e.clientY)];
    if (kind === kMove && inputs.length && inputs.at(-1)[0] === kMove) {
      inputs[inputs.length - 1] = pointer;
    } else {
      inputs.push(pointer);
    }
    last = e;
  }
  frame.addEventListener('pointermove', (e) => {
    if (running()) queuePointer(kMove, e);
  });
  frame.addEventListener('pointerdown', (e) => {
    if (!running() || e.button !== 0) return;
    // A drag goes on wherever the pointer goes, until it is let go.
    frame.setPointerCapture(e.pointerId);
    queuePointer(kDown, e);
  });
  frame.addEventListener('pointerup', (e) => {
    if (running() && e.button === 0) queuePointer(kUp, e);
  });
  // A touch the browser takes over ends where it was last seen.
  frame.addEventListener('pointercancel', () => {
    if (running() && last) queuePointer(kUp, last);
  });
  // A finger lifted rests where it touched, so the bar stays a while as after a move.
  const leave = () => inputs.push([kLeave, -1, 0, 0, 0, 0, 0, 0, 0]);
  frame.addEventListener('pointerleave', (e) => {
    if (running() && e.pointerType !== 'touch') leave();
  });

  // A player's key pressed and released, by its DOM key code.
  function press(code) {
    const key = keyNames.indexOf(code);
    inputs.push([kKey, key, 1, 0, 0, 0, 0, 0, 0], [kKey, key, 0, 0, 0, 0, 0, 0, 0]);
  }

  return {
    // The DOM key codes the demo tells apart, comma-separated in its own order.
    setKeyNames(list) { keyNames = list.split(','); },
    // The oldest input not yet taken (nine integers), or null.
    next() { return inputs.length ? inputs.shift() : null; },
    press,
    // The pointer is no longer over the picture (the page is hidden, say).
    leave,
  };
}
