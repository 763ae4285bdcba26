// The player's page on a phone (a touch screen): a bar of the keys a phone's
// keyboard lacks (Esc, Enter, Backspace) and of the letters the current
// screen asks for, such as "(F/M)" or "(F,H,B,...,? to redraw)"; a tap on
// the grid opens the keyboard; held on its side the grid fills the screen,
// upright the page suggests turning it.
//
// The bar's keys go to the terminal as typed input, so they reach the game
// by the same road as the keyboard's. Pressing one never takes the focus
// from the terminal, so the phone's keyboard stays open.
'use strict';

(function () {
  const KEYS = [
    { label: 'Esc', name: 'Escape', data: '\x1b' },
    { label: 'Enter', name: 'Enter', data: '\r' },
    { label: '⌫', name: 'Backspace', data: '\x7f' },
  ];
  // A screen's hint of its keys: single letters, digits or ? between commas
  // or slashes, in brackets.
  const HINT = /\(([A-Z0-9?](?:[,/][A-Z0-9?])+)(?=[ )])/;
  const QUIET_MS = 150;

  const touch = window.matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
  if (!touch) return;
  document.documentElement.classList.add('phone');

  const bar = document.createElement('div');
  bar.id = 'phone-keys';
  bar.setAttribute('role', 'toolbar');
  bar.setAttribute('aria-label', 'Keys');
  const fixed = document.createElement('div');
  fixed.className = 'fixed-keys';
  const letters = document.createElement('div');
  letters.className = 'screen-keys';
  bar.append(fixed, letters);
  const hint = document.createElement('div');
  hint.id = 'turn-hint';
  hint.textContent = 'Turn your phone on its side for a larger screen.';

  let terminal = null;

  function keyButton(label, name, data) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    button.dataset.key = name;
    button.setAttribute('aria-label', name);
    // A touch or a click sends at once, and keeps the focus (and so the
    // phone's keyboard) where it was; a button pressed from a keyboard
    // sends on its click, which alone has no pointer's count of clicks.
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      send(data);
    });
    button.addEventListener('click', (event) => {
      if (event.detail === 0) send(data);
    });
    return button;
  }

  function send(data) {
    if (terminal) terminal.input(data, true);
  }

  for (const key of KEYS) fixed.append(keyButton(key.label, key.name, key.data));

  // The letters of the lowest hint on the screen, as buttons.
  let shownLetters = '';
  function showScreenKeys() {
    const buffer = terminal.buffer.active;
    let found = '';
    for (let y = terminal.rows - 1; y >= 0 && !found; y -= 1) {
      const match = HINT.exec(buffer.getLine(buffer.viewportY + y)?.translateToString(true) ?? '');
      if (match) found = match[1].split(/[,/]/).join('');
    }
    if (found === shownLetters) return;
    shownLetters = found;
    letters.replaceChildren(...Array.from(found, (letter) => keyButton(letter, letter, letter)));
  }

  function layout() {
    const upright = window.innerHeight > window.innerWidth;
    document.documentElement.classList.toggle('upright', upright);
    window.mossglenGrid?.fill(!upright);
    window.dispatchEvent(new Event('mossglen-layout'));
  }

  // Placed at once, before the page's script first fits the grid.
  const container = document.getElementById('terminal');
  container.before(hint);
  container.after(bar);

  document.addEventListener('DOMContentLoaded', () => {
    terminal = window.mossglenTerminal;
    if (!terminal) return;
    // A tap on the grid is a user's gesture: focusing then opens the keyboard.
    container.addEventListener('click', () => terminal.focus());
    let timer = null;
    terminal.onWriteParsed(() => {
      clearTimeout(timer);
      timer = setTimeout(showScreenKeys, QUIET_MS);
    });
    window.addEventListener('resize', layout);
    layout();
  });
})();
