// The page: a terminal emulator of 80 x 25 showing one game over a WebSocket.
//
// The link's token (after #) is exchanged for the player's cookie at once and
// dropped from the address bar. Keys go to the gateway as bytes in binary
// frames; the game's output comes as bytes and is written to the terminal as
// bytes, so a glyph split between two frames is put together again. After
// each write is drawn the page tells the gateway how many bytes that was,
// which lets the gateway hold the game back while the page is behind. The
// terminal is never resized: the font is scaled to fit the window instead.
'use strict';

(function () {
  const COLUMNS = 80;
  const ROWS = 25;
  // The 16 colours of a PC's text mode, in the terminal's palette order.
  const THEME = {
    background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa',
    black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
    blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
    brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55', brightYellow: '#ffff55',
    brightBlue: '#5555ff', brightMagenta: '#ff55ff', brightCyan: '#55ffff', brightWhite: '#ffffff',
  };

  const status = document.getElementById('status');
  const container = document.getElementById('terminal');

  function show(state, text) {
    document.body.dataset.state = state;
    status.textContent = text;
  }

  const terminal = new Terminal({
    cols: COLUMNS,
    rows: ROWS,
    scrollback: 0,
    theme: THEME,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", monospace',
    fontSize: 16,
    cursorBlink: false,
    drawBoldTextInBrightColors: false,
  });
  terminal.open(container);
  // For the tests and for a person at the developer tools: the terminal and
  // the cells it shows.
  window.mossglenTerminal = terminal;

  function fitFont() {
    const screen = container.querySelector('.xterm-screen');
    if (!screen) return;
    for (let tries = 0; tries < 3; tries += 1) {
      const scale = Math.min(container.clientWidth / screen.offsetWidth, container.clientHeight / screen.offsetHeight);
      const size = Math.max(4, Math.floor(terminal.options.fontSize * scale * 4) / 4);
      if (Math.abs(size - terminal.options.fontSize) < 0.25 && scale >= 1) return;
      terminal.options.fontSize = size;
    }
  }
  window.addEventListener('resize', fitFont);
  fitFont();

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
