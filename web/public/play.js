// The page: a terminal emulator of 80 x 25 showing one game over a WebSocket.
//
// The link's token (after #) is exchanged for the player's cookie at once and
// dropped from the address bar. Keys go to the gateway as bytes in binary
// frames; the game's output comes as bytes and is written to the terminal as
// bytes, so a glyph split between two frames is put together again. After
// each write is drawn the page tells the gateway how many bytes that was,
// which lets the gateway hold the game back while the page is behind. The
// terminal itself is grid.js's.
//
// A long paste goes in pieces no larger than the gateway takes in one
// message (it says how large in its first frame). When a game ends the page
// offers to play again; after a drop it tries again by itself a few times.
// When the player's game is open elsewhere it says so and offers to take it
// over here, which ends the other (it keeps its last save).
'use strict';

(function () {
  const status = document.getElementById('status');
  const container = document.getElementById('terminal');
  const choices = window.mossglenChoices;
  // A link's token: 43 characters of base64url.
  const TOKEN_LENGTH = 43;
  // Pauses before each automatic try after a drop.
  const RETRY_DELAYS_MS = [1000, 3000, 10000];
  // Keys more than this far ahead of the game would end the connection (the
  // gateway takes 64 KiB): a longer paste is not sent.
  const MAX_PASTE_BYTES = 32 * 1024;
  // Close codes that come without a reason of the gateway's.
  const CLOSE_TEXTS = {
    1006: 'The connection to the game was lost.',
    1009: 'The page sent a message that is too large.',
  };

  function show(state, text) {
    document.body.dataset.state = state;
    status.textContent = text;
  }

  const terminal = window.mossglenGrid.openGrid(container);
  window.mossglenCopyKeys(terminal);
  // For the tests and for a person at the developer tools: the terminal and
  // the cells it shows.
  window.mossglenTerminal = terminal;

  // The socket of the game now, and the largest message it takes.
  let socket = null;
  // Why the link opened was not used, when the page plays on an earlier
  // sign-in instead.
  let linkNote = '';
  let maxMessageBytes = 4096;
  const encoder = new TextEncoder();

  function sendKeys(bytes) {
    if (!socket || socket.readyState !== WebSocket.OPEN) return;
    if (bytes.length > MAX_PASTE_BYTES) {
      show('playing', `That paste was not sent: it is ${bytes.length} bytes, and at most ${MAX_PASTE_BYTES} go at once.`);
      return;
    }
    for (let start = 0; start < bytes.length; start += maxMessageBytes) {
      socket.send(bytes.subarray(start, start + maxMessageBytes));
    }
  }
  terminal.onData((text) => sendKeys(encoder.encode(text)));
  terminal.onBinary((text) => sendKeys(Uint8Array.from(text, (c) => c.charCodeAt(0))));

  const playAgain = (label = 'Play again') => ({ id: 'play-again', label, action: () => connect() });

  // retries: how many automatic tries after a drop are already used.
  function connect({ takeOver = false, retries = 0 } = {}) {
    choices.clear();
    show('connecting', retries > 0 ? `Connecting again (try ${retries} of ${RETRY_DELAYS_MS.length})…` : 'Connecting…');
    const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:';
    const current = new WebSocket(`${scheme}//${location.host}/play${takeOver ? '?take-over=1' : ''}`);
    socket = current;
    current.binaryType = 'arraybuffer';
    let playing = false;
    current.onopen = () => {
      playing = true;
      show('playing', linkNote ? `${linkNote} You are signed in from before: playing.` : 'Playing. Closing this page ends the game; it keeps its last save.');
      linkNote = '';
      terminal.focus();
    };
    current.onmessage = (event) => {
      if (!(event.data instanceof ArrayBuffer)) {
        const hello = JSON.parse(event.data);
        if (Number.isInteger(hello.maxMessageBytes) && hello.maxMessageBytes > 0) maxMessageBytes = hello.maxMessageBytes;
        return;
      }
      const bytes = new Uint8Array(event.data);
      terminal.write(bytes, () => {
        if (current.readyState === WebSocket.OPEN) current.send(String(bytes.length));
      });
    };
    current.onclose = (event) => {
      const reason = event.reason || CLOSE_TEXTS[event.code];
      if (event.code === 1000) {
        show('ended', reason || 'The game has ended.');
        choices.offer([playAgain()]);
      } else if (event.code === 4409) {
        show('elsewhere', `${reason} Playing here ends the game there; it keeps its last save.`);
        choices.offer([
          { id: 'take-over', label: 'Play here', action: () => connect({ takeOver: true }) },
          playAgain('Try again'),
        ]);
      } else if (event.code >= 4000) {
        show('refused', reason);
        if (event.code >= 4409) choices.offer([playAgain()]);
        if (event.code === 4401) window.mossglenSignUp.offerIfOpen(() => connect());
      } else if (!event.reason && (playing || retries > 0) && retries < RETRY_DELAYS_MS.length) {
        // A drop: the game was played, or a try after a drop failed.
        const delay = RETRY_DELAYS_MS[retries];
        show('lost', `${playing ? 'The connection to the game was lost.' : 'The game server could not be reached.'} Trying again in ${delay / 1000} s…`);
        const timer = setTimeout(() => connect({ retries: retries + 1 }), delay);
        choices.offer([{ id: 'play-again', label: 'Try now', action: () => { clearTimeout(timer); connect({ retries: retries + 1 }); } }]);
      } else {
        show('lost', reason || (playing ? 'The connection to the game was lost.' : 'The game server could not be reached.'));
        choices.offer([playAgain()]);
      }
    };
  }

  // The token of a link as pasted from a message: punctuation or quotes
  // that came after it (as they are or %-encoded) are dropped.
  // { token } or { problem }.
  function linkToken(encoded) {
    let hash = encoded;
    try {
      hash = decodeURIComponent(encoded);
    } catch {
      // Not %-encoding after all: taken as it stands.
    }
    const match = /^#([A-Za-z0-9_-]*)/.exec(hash);
    if (!match) return {};
    const token = match[1];
    if (token.length === TOKEN_LENGTH) return { token };
    if (token.length < TOKEN_LENGTH) return { problem: `This link is cut short: its secret after # has ${token.length} of its ${TOKEN_LENGTH} characters. Copy the whole link.` };
    return { problem: `This link has ${token.length - TOKEN_LENGTH} character(s) too many at the end of its secret after #. Copy the link exactly.` };
  }

  async function start() {
    const { token, problem } = linkToken(location.hash);
    if (location.hash) history.replaceState(null, '', location.pathname);
    // A link that is wrong or used up leaves the cookie of an earlier visit
    // as it is: the page plays on it, saying what was wrong with the link.
    let linkRefusal = problem || null;
    if (token) {
      show('connecting', 'Checking the link…');
      const response = await fetch('/session', { method: 'POST', body: token, credentials: 'same-origin' });
      if (!response.ok) linkRefusal = await response.text();
    }
    if (linkRefusal && !(await hasSession())) {
      show('refused', linkRefusal);
      return;
    }
    linkNote = linkRefusal || '';
    connect();
  }

  // Whether the cookie of an earlier visit still names a player.
  async function hasSession() {
    const response = await fetch('/session', { method: 'GET', credentials: 'same-origin' });
    return response.ok;
  }

  start().catch((error) => show('lost', `The game server could not be reached (${error.message}).`));
})();
