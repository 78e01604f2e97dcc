// SPDX-License-Identifier: MIT
// The page's input: keys, clicks and touches on the picture, and the player's buttons, queued for
// the demo, which takes them at its next display event. Each is [kind, key, down, repeat, alt,
// x, y, width, height]: kind 1 a key (key: its index in the key names the demo hands over, or -1
// for any other key), 2 a click or a touch on the picture (x, y in its device pixels, of width x
// height).

// `running()` tells whether a run is on (input is taken only then); `screen` is the page's
// picture (page-screen.js), `help` its help panel (page-help.js), whose keys are its own.
export function createInput(running, screen, help) {
  const inputs = [];   // what the demo has not taken yet, oldest first
  let keyNames = [];   // the DOM key codes the demo tells apart, in its own order
  const frame = screen.frame;

  function onKey(e, down) {
    if (help.takesKey(e, down) || !running()) return;
    if (down && (e.code === 'F11' || (e.code === 'Enter' && e.altKey))) {
      e.preventDefault();
      screen.toggleFullscreen();
    }
    // Keys the browser would act on itself while they belong to the demo or the player.
    if (keyNames.includes(e.code) && e.code !== 'F11') e.preventDefault();
    inputs.push([1, keyNames.indexOf(e.code), down ? 1 : 0, e.repeat ? 1 : 0, e.altKey ? 1 : 0,
      0, 0, 0, 0]);
  }
  addEventListener('keydown', (e) => onKey(e, true));
  addEventListener('keyup', (e) => onKey(e, false));

  // A click or a touch on the picture (the player's timeline, while its bar shows), in the
  // picture's device pixels; dragging along it seeks on, the latest place only.
  let dragging = null;  // the drag's click while it waits in the queue
  function pointAt(e) {
    const box = frame.getBoundingClientRect();
    const [width, height] = screen.pictureSize();
    const x = Math.floor((e.clientX - box.left) / box.width * width);
    const y = Math.floor((e.clientY - box.top) / box.height * height);
    return [2, -1, 1, 0, 0, x, y, width, height];
  }
  frame.addEventListener('pointerdown', (e) => {
    if (!running() || e.button !== 0) return;
    frame.setPointerCapture(e.pointerId);
    dragging = pointAt(e);
    inputs.push(dragging);
  });
  frame.addEventListener('pointermove', (e) => {
    if (!dragging || !frame.hasPointerCapture(e.pointerId)) return;
    const click = pointAt(e);
    if (inputs.includes(dragging)) {
      dragging.splice(0, click.length, ...click);
    } else {
      dragging = click;
      inputs.push(click);
    }
  });
  const endDrag = () => { dragging = null; };
  frame.addEventListener('pointerup', endDrag);
  frame.addEventListener('pointercancel', endDrag);

  // The player's buttons, for the mouse and touch screens: each is the player's key, pressed and
  // released. They show while the pointer moves or the screen is touched.
  const controls = document.getElementById('controls');
  let controlsTimer = 0;
  function showControls() {
    if (!running() || controls.hidden) return;
    controls.classList.remove('resting');
    clearTimeout(controlsTimer);
    controlsTimer = setTimeout(() => controls.classList.add('resting'), 3000);
  }
  addEventListener('pointermove', showControls);
  addEventListener('pointerdown', showControls);
  // The buttons never take the focus, so that a key pressed later is not also a button's click.
  controls.addEventListener('pointerdown', (e) => e.preventDefault());
  controls.addEventListener('click', (e) => {
    const button = e.target.closest('button');
    if (!button) return;
    e.stopPropagation();
    showControls();
    if (button.dataset.action === 'fullscreen') {
      screen.toggleFullscreen();
      return;
    }
    press(button.dataset.key);
  });

  // A player's key pressed and released, by its DOM key code.
  function press(code) {
    const key = keyNames.indexOf(code);
    inputs.push([1, key, 1, 0, 0, 0, 0, 0, 0], [1, key, 0, 0, 0, 0, 0, 0, 0]);
  }

  return {
    // The DOM key codes the demo tells apart, comma-separated in its own order.
    setKeyNames(list) {
      keyNames = list.split(',');
      // The buttons are the player's keys: shown where the demo has a player.
      controls.hidden = !keyNames.includes('Space');
      showControls();
    },
    // The oldest input not yet taken (nine integers), or null.
    next() { return inputs.length ? inputs.shift() : null; },
    press,
  };
}
