// Ctrl+C (Cmd+C on a Mac) with text selected in the terminal copies it, as
// in every terminal in a browser, instead of sending the game an interrupt.
// Without a selection the key goes to the game as it always did. The
// terminal lets the browser's own copy go through, which puts the selection
// on the clipboard.
'use strict';

window.mossglenCopyKeys = function (terminal) {
  terminal.attachCustomKeyEventHandler((event) => {
    const copyKey = (event.ctrlKey || event.metaKey) && !event.altKey && (event.key === 'c' || event.key === 'C');
    if (copyKey && terminal.hasSelection()) return false;
    return true;
  });
};
