// SPDX-License-Identifier: MIT
// The page's picture: the demo's screen on a canvas at a whole multiple of its width, the
// player's bar on a layer over its bottom, full screen, the pointer hidden while it rests, and
// screenshots of the frame shown.

export const W = 320, H = 200;

// `running()` tells whether a run is on (the pointer hides only then).
export function createScreen(running) {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  // The screen as the demo last gave it, drawn at the next frame.
  const picture = context.createImageData(W, H);
  // The screen as last drawn (for screenshots).
  const shown = context.createImageData(W, H);
  let pendingPicture = false;  // `picture` is newer than what the canvas shows
  // The player's bar: a layer over the bottom of the picture, drawn at the picture's size.
  const frame = document.getElementById('picture');
  const barLayer = document.getElementById('bar');
  const barContext = barLayer.getContext('2d');
  let barPicture = null;   // the band as last given, drawn at the next frame
  let pendingBar = false;  // the bar changed since the last frame
  let screenshots = 0;     // screenshots saved on this page, for their numbers

  // A whole multiple of 320 device pixels across, 4:3, as large as fits.
  let shownSize = [W, 240];  // the picture's size in device pixels
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const n = Math.max(1, Math.floor(Math.min(innerWidth * ratio / W, innerHeight * ratio / 240)));
    shownSize = [n * W, n * 240];
    canvas.style.width = (n * W / ratio) + 'px';
    canvas.style.height = (n * 240 / ratio) + 'px';
    pendingBar = true;  // the bar is drawn at the new size
  }
  addEventListener('resize', fit);
  fit();

  // Draws what changed since the last frame; true when that was a new picture.
  function draw() {
    drawBar();
    if (!pendingPicture) return false;
    pendingPicture = false;
    context.putImageData(picture, 0, 0);
    shown.data.set(picture.data);
    return true;
  }

  function drawBar() {
    if (!pendingBar) return;
    pendingBar = false;
    if (!barPicture) {
      barLayer.style.display = 'none';
      return;
    }
    if (barLayer.width !== barPicture.width || barLayer.height !== barPicture.height) {
      barLayer.width = barPicture.width;
      barLayer.height = barPicture.height;
    }
    barContext.putImageData(barPicture, 0, 0);
    const ratio = window.devicePixelRatio || 1;
    barLayer.style.width = (barPicture.width / ratio) + 'px';
    barLayer.style.height = (barPicture.height / ratio) + 'px';
    barLayer.style.display = 'block';
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
      return;
    }
    const stage = document.documentElement;
    stage.requestFullscreen({ navigationUI: 'hide' }).then(() => {
      // In full screen Esc belongs to the demo (held down, the browser still leaves).
      if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']);
    }).catch(() => {});
  }
  // A double click on the picture; not on the bar, whose buttons take clicks of their own.
  frame.addEventListener('dblclick', (e) => {
    if (e.target !== barLayer) toggleFullscreen();
  });
  // The pointer hides over the picture while it rests, as in the window.
  let pointerTimer = 0;
  function showPointer() {
    canvas.style.cursor = '';
    clearTimeout(pointerTimer);
    pointerTimer = setTimeout(() => { if (running()) canvas.style.cursor = 'none'; }, 2000);
  }
  frame.addEventListener('pointermove', showPointer);

  function saveScreenshot() {
    // The frame on screen, pixel for pixel: the screen itself, never what the page draws over it.
    const shot = document.createElement('canvas');
    shot.width = W;
    shot.height = H;
    shot.getContext('2d').putImageData(shown, 0, 0);
    shot.toBlob((blob) => {
      const name = 'screenshot-' + String(++screenshots).padStart(4, '0') + '.png';
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
      console.log(name);
    }, 'image/png');
  }

  return {
    frame,  // the element that holds the picture and the bar
    draw,
    toggleFullscreen,
    saveScreenshot,
    pictureSize() { return shownSize; },
    // The page's point (clientX, clientY) on the picture: [x, y, width, height] in its device
    // pixels, as the player takes the pointer.
    pointAt(clientX, clientY) {
      const box = frame.getBoundingClientRect();
      const [width, height] = shownSize;
      return [Math.floor((clientX - box.left) / box.width * width),
        Math.floor((clientY - box.top) / box.height * height), width, height];
    },
    // Whether the player's bar shows.
    barShown() { return barPicture !== null; },
    // The screen's RGBA pixels, drawn at the next frame.
    show(rgba) {
      picture.data.set(rgba);
      pendingPicture = true;
    },
    // The player's bar: `rows` rows of `width` R, G, B, A pixels, what is black there a shade
    // over the picture; null hides it.
    showBar(rgba, width, rows) {
      if (!rgba) {
        barPicture = null;
      } else {
        if (!barPicture || barPicture.width !== width || barPicture.height !== rows) {
          barPicture = barContext.createImageData(width, rows);
        }
        const d = barPicture.data;
        d.set(rgba);
        for (let i = 3; i < d.length; i += 4) if (d[i] === 0) d[i] = 128;
      }
      pendingBar = true;
    },
  };
}
