// SPDX-License-Identifier: MIT
// The start screen's help panel: the keys as the program's own table lists them (the table
// --help and the manual page print, read from the program), opened by `?` or a button, closed by
// `?`, Esc or a click beside it. Once the run is on, `?` is the player's key, which shows the
// same table in the player's own panel over the picture, as in the window.

// `table()` gives the program's key table as text, a line for each entry with its keys and what
// they do parted by a tab; '' while the program is not loaded yet. `running()` tells whether the
// run is on.
export function createHelp(table, running) {
  const help = document.getElementById('help');
  const rows = document.getElementById('help-keys');
  const taken = new Set();  // codes of the keys the panel took when pressed: their releases too

  function fill() {
    if (rows.rows.length) return;
    for (const line of table().split('\n').filter(Boolean)) {
      const [keys, text] = line.split('\t');
      const row = rows.insertRow();
      row.appendChild(document.createElement('th')).textContent = keys;
      row.insertCell().textContent = text;
    }
  }

  function show(on) {
    if (on) fill();
    help.hidden = !on;
  }

  help.addEventListener('click', (e) => { if (e.target === help) show(false); });
  for (const button of document.querySelectorAll('[data-action="help"]')) {
    // The start screen's button does not start the run.
    button.addEventListener('click', (e) => {
      e.stopPropagation();
      show(help.hidden);
    });
  }

  return {
    close() { show(false); },
    // True when the key event `e` (`down`: pressed) is the panel's, which has then acted on it.
    takesKey(e, down) {
      const mine = down ? !running() && (e.key === '?' || (e.code === 'Escape' && !help.hidden) ||
        taken.has(e.code)) : taken.delete(e.code);
      if (!mine) return false;
      e.preventDefault();
      if (down && !e.repeat) {
        taken.add(e.code);
        show(e.key === '?' && help.hidden);
      }
      return true;
    },
  };
}
