// Screen-reader mode: a setting of the page, remembered by the browser (and
// turned on by a link ending in ?reader=on, off by ?reader=off), for the
// player's page and the spectator's.
//
// With it on, the terminal's own screen-reader mode mirrors the rows as text
// for the reader, and this adds what a game needs beyond it:
// - Each new screen is announced once, through a polite live region, when
//   the game has stopped drawing it (a quiet moment), rather than each cell
//   as it is drawn: the terminal's own live region, which speaks every
//   character written, is silenced. A new screen (one the game cleared, or
//   most of whose rows changed) is read whole; a change to the same screen
//   reads only the rows that changed (what was added, for a row that grew),
//   and never the echo of keys the player just typed.
// - Alt+R (or the button) reads the whole screen again.
// - The entry field, where the focus and the reader's cursor are, is named
//   by the prompt's row, the row the game's cursor is on.
// With it off nothing here touches the terminal.
'use strict';

(function () {
  const SETTING = 'mossglen.screenReader';
  const QUIET_MS = 300;
  const KEPT_ANNOUNCEMENTS = 3;
  const INPUT_LABEL = 'Terminal input';

  function remembered() {
    try {
      return localStorage.getItem(SETTING) === 'on';
    } catch {
      return false; // storage turned off in this browser
    }
  }

  function remember(on) {
    try {
      if (on) localStorage.setItem(SETTING, 'on');
      else localStorage.removeItem(SETTING);
    } catch {
      // Not remembered, but on for this page all the same.
    }
  }

  // The link form, read before the page script tidies the address bar.
  const asked = new URLSearchParams(location.search).get('reader');
  if (asked === 'on' || asked === 'off') remember(asked === 'on');

  let terminal = null;
  let region = null;
  let announced = null; // the rows as last announced
  let cleared = false; // the game cleared the screen since then
  let typed = ''; // keys typed since then, whose echo is not read
  let timer = null;
  const disposables = [];

  function rowsOf(term) {
    const buffer = term.buffer.active;
    const rows = [];
    for (let y = 0; y < term.rows; y += 1) rows.push(buffer.getLine(buffer.viewportY + y)?.translateToString(true) ?? '');
    return rows;
  }

  function announce(text) {
    if (!region || text === '') return;
    const paragraph = document.createElement('p');
    paragraph.textContent = text;
    region.append(paragraph);
    while (region.childElementCount > KEPT_ANNOUNCEMENTS) region.firstElementChild.remove();
  }

  function wholeScreen(rows) {
    return rows.map((row) => row.trim()).filter((row) => row !== '').join('\n');
  }

  // A screen the game drew anew, rather than changed in a few rows.
  function isNewScreen(rows) {
    const shown = rows.filter((row) => row.trim() !== '').length;
    const changed = rows.filter((row, y) => row.trim() !== '' && row !== announced?.[y]).length;
    return announced === null || cleared || changed > shown / 2;
  }

  // What changed since the last announcement, as a person should hear it.
  function changes(rows) {
    const parts = [];
    rows.forEach((row, y) => {
      const before = announced[y];
      if (row === before) return;
      const grown = before.trim() !== '' && row.startsWith(before);
      const added = (grown ? row.slice(before.length) : row).trim();
      if (added !== '' && added !== typed.trim()) parts.push(added);
    });
    return parts.join('\n');
  }

  function nameEntryField() {
    const buffer = terminal.buffer.active;
    const prompt = buffer.getLine(buffer.viewportY + buffer.cursorY)?.translateToString(true).trim();
    terminal.textarea?.setAttribute('aria-label', prompt || INPUT_LABEL);
  }

  function settle() {
    timer = null;
    const rows = rowsOf(terminal);
    if (isNewScreen(rows)) {
      announce(wholeScreen(rows));
      // The entry field keeps what was typed until an Enter; the keys that
      // chose this screen are no part of it.
      if (terminal.textarea) terminal.textarea.value = '';
    } else {
      announce(changes(rows));
    }
    announced = rows;
    cleared = false;
    typed = '';
    nameEntryField();
  }

  function readAgain() {
    if (!terminal || !region) return;
    announce(wholeScreen(rowsOf(terminal)) || 'The screen is empty.');
    terminal.focus();
  }

  function silenceTerminalsOwnRegion() {
    const own = terminal.element?.querySelector('.xterm-accessibility .live-region');
    if (own) {
      own.setAttribute('aria-live', 'off');
      own.setAttribute('aria-hidden', 'true');
    }
  }

  function turnOn() {
    if (region || !terminal) return;
    terminal.options.screenReaderMode = true;
    silenceTerminalsOwnRegion();
    region = document.createElement('div');
    region.id = 'reader-announcements';
    region.className = 'visually-hidden';
    region.setAttribute('aria-live', 'polite');
    region.setAttribute('aria-label', 'Game screens');
    document.body.append(region);
    announced = null;
    disposables.push(terminal.onWriteParsed(() => {
      clearTimeout(timer);
      timer = setTimeout(settle, QUIET_MS);
    }));
    disposables.push(terminal.parser.registerCsiHandler({ final: 'J' }, (params) => {
      if (params[0] === 2) cleared = true;
      return false; // the terminal clears it as ever
    }));
    disposables.push(terminal.onData((data) => {
      if (!/[\x00-\x1f\x7f]/.test(data)) typed += data;
    }));
    settle();
  }

  function turnOff() {
    if (!region || !terminal) return;
    clearTimeout(timer);
    disposables.splice(0).forEach((disposable) => disposable.dispose());
    region.remove();
    region = null;
    terminal.options.screenReaderMode = false;
    terminal.textarea?.setAttribute('aria-label', INPUT_LABEL);
  }

  // The setting's box and the button, at the top of the page.
  function controls() {
    const bar = document.getElementById('page-links') || document.getElementById('bar') || document.body;
    const label = document.createElement('label');
    label.id = 'reader-setting';
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.checked = remembered();
    label.append(box, ' Screen reader mode');
    const button = document.createElement('button');
    button.type = 'button';
    button.id = 'read-screen';
    button.textContent = 'Read the screen (Alt+R)';
    button.hidden = !box.checked;
    box.addEventListener('change', () => {
      remember(box.checked);
      button.hidden = !box.checked;
      if (box.checked) turnOn();
      else turnOff();
    });
    button.addEventListener('click', readAgain);
    bar.prepend(label, button);
  }

  // Alt+R anywhere on the page reads the screen again, before the terminal
  // would send it on. Tab and Shift+Tab leave the terminal for the page's
  // other controls, as elsewhere on a page (no menu of the game takes a Tab).
  document.addEventListener('keydown', (event) => {
    if (!region || event.ctrlKey || event.metaKey) return;
    if (event.altKey && event.code === 'KeyR') {
      event.preventDefault();
      event.stopPropagation();
      readAgain();
    } else if (event.key === 'Tab' && !event.altKey && event.target === terminal.textarea) {
      event.stopPropagation();
    }
  }, true);

  function attach(term) {
    if (terminal) return;
    terminal = term;
    if (remembered()) turnOn();
  }

  window.mossglenReader = { attach, readAgain };
  document.addEventListener('DOMContentLoaded', () => {
    controls();
    if (window.mossglenTerminal) attach(window.mossglenTerminal);
  });
})();
