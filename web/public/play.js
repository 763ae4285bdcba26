// The page: a terminal emulator of 80 x 25 showing one game over a WebSocket.
//
// The link's token (after #) is exchanged for the player's cookie at once and
// dropped from the address bar. Keys go to the gateway as bytes in binary
// frames; the game's output comes as bytes and is written to the terminal as
// bytes, so a glyph split between two frames is put together again. After
// each write is drawn the page tells the gateway how many bytes that was,
// which lets the gateway hold the game back while the page is behind. The
// terminal itself is grid.js's.
'use strict';

(function () {
  const status = document.getElementById('status');
  const container = document.getElementById('terminal');

  function show(state, text) {
    document.body.dataset.state = state;
    status.textContent = text;
  }

  const terminal = window.mossglenGrid.openGrid(container);
  // For the tests and for a person at the developer tools: the terminal and
  // the cells it shows.
  window.mossglenTerminal = terminal;

  function connect() {
    show('connecting', 'Connecting…');
    const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:';
    const socket = new WebSocket(`${scheme}//${location.host}/play`);
    socket.binaryType = 'arraybuffer';
    const encoder = new TextEncoder();
    let playing = false;
    socket.onopen = () => {
      playing = true;
      show('playing', 'Playing. Closing this page ends the game; it keeps its last save.');
      terminal.focus();
    };
    socket.onmessage = (event) => {
      if (!(event.data instanceof ArrayBuffer)) return;
      const bytes = new Uint8Array(event.data);
      terminal.write(bytes, () => {
        if (socket.readyState === WebSocket.OPEN) socket.send(String(bytes.length));
      });
    };
    const sendKeys = (bytes) => {
      if (socket.readyState === WebSocket.OPEN) socket.send(bytes);
    };
    terminal.onData((text) => sendKeys(encoder.encode(text)));
    terminal.onBinary((text) => sendKeys(Uint8Array.from(text, (c) => c.charCodeAt(0))));
    socket.onclose = (event) => {
      if (event.code === 1000) show('ended', event.reason || 'The game has ended.');
      else if (event.code >= 4000) show('refused', event.reason);
      else if (event.reason) show('lost', event.reason);
      else show('lost', playing ? 'The connection to the game was lost.' : 'The game server could not be reached.');
    };
  }

  async function start() {
    const match = /^#([A-Za-z0-9_-]+)$/.exec(location.hash);
    if (location.hash) history.replaceState(null, '', location.pathname);
    if (match) {
      show('connecting', 'Checking the link…');
      const response = await fetch('/session', { method: 'POST', body: match[1], credentials: 'same-origin' });
      if (!response.ok) {
        show('refused', await response.text());
        return;
      }
    }
    connect();
  }

  start().catch((error) => show('lost', `The game server could not be reached (${error.message}).`));
})();
