// The spectator's page: the list of the games being played now, and one of
// them shown live and read-only (/watch?game=ID).
//
// A spectator's link (/watch#TOKEN) is exchanged for the spectator's cookie
// at once and dropped from the address bar, as the player's page does; a
// player's own cookie lets the player in too. The watched game's screens
// come as bytes, written to a terminal that takes no input: the page sends
// only how many bytes it has drawn, for the gateway's flow control.
'use strict';

(function () {
  const REFRESH_MS = 3000;
  const status = document.getElementById('status');
  const games = document.getElementById('games');
  const list = document.getElementById('game-list');
  const none = document.getElementById('no-games');

  function show(state, text) {
    document.body.dataset.state = state;
    status.textContent = text;
  }

  function startedAt(iso) {
    return new Date(iso).toLocaleTimeString([], { hour: '2-digit', minute: '2-digit' });
  }

  async function showList() {
    games.hidden = false;
    const response = await fetch('/games', { credentials: 'same-origin', cache: 'no-store' });
    if (!response.ok) {
      games.hidden = true;
      show('refused', (await response.text()).trim());
      return;
    }
    const { games: playing } = await response.json();
    show('listing', playing.length === 1 ? 'One game is being played now.' : `${playing.length} games are being played now.`);
    none.hidden = playing.length > 0;
    list.replaceChildren(...playing.map((game) => {
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.href = `/watch?game=${encodeURIComponent(game.id)}`;
      link.textContent = `Watch ${game.player}, playing since ${startedAt(game.started)}`;
      item.append(link);
      return item;
    }));
    setTimeout(() => showList().catch(lost), REFRESH_MS);
  }

  function watch(id) {
    document.getElementById('to-list').hidden = false;
    const container = document.getElementById('terminal');
    container.hidden = false;
    const terminal = window.mossglenGrid.openGrid(container, { disableStdin: true, cursorStyle: 'underline' });
    window.mossglenTerminal = terminal;
    window.mossglenReader?.attach(terminal);
    show('connecting', 'Connecting…');
    const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:';
    const socket = new WebSocket(`${scheme}//${location.host}/watch/socket?game=${encodeURIComponent(id)}`);
    socket.binaryType = 'arraybuffer';
    let watching = false;
    socket.onopen = () => {
      watching = true;
      show('watching', 'Watching live. Nothing you press reaches the game.');
    };
    socket.onmessage = (event) => {
      if (!(event.data instanceof ArrayBuffer)) return;
      const bytes = new Uint8Array(event.data);
      terminal.write(bytes, () => {
        if (socket.readyState === WebSocket.OPEN) socket.send(String(bytes.length));
      });
    };
    socket.onclose = (event) => {
      if (event.code === 1000) show('ended', 'The game you were watching has ended.');
      else if (event.code >= 4000) show('refused', event.reason);
      else if (event.reason) show('lost', event.reason);
      else show('lost', watching ? 'The connection to the game was lost.' : 'The game server could not be reached.');
    };
  }

  function lost(error) {
    show('lost', `The game server could not be reached (${error.message}).`);
  }

  async function start() {
    const match = /^#([A-Za-z0-9_-]+)$/.exec(location.hash);
    if (location.hash) history.replaceState(null, '', location.pathname + location.search);
    if (match) {
      show('connecting', 'Checking the link…');
      const response = await fetch('/watch/session', { method: 'POST', body: match[1], credentials: 'same-origin' });
      if (!response.ok) {
        show('refused', await response.text());
        return;
      }
    }
    const id = new URLSearchParams(location.search).get('game');
    if (id) watch(id);
    else await showList();
  }

  start().catch(lost);
})();
