// The command line of mossglen-web: a command and its --name=value options.
'use strict';

const os = require('node:os');
const path = require('node:path');

const USAGE = `usage: mossglen-web serve [options]
       mossglen-web add-player NAME [--url=URL] [--state=DIR]
       mossglen-web new-link NAME [--url=URL] [--state=DIR]
       mossglen-web remove-player NAME [--state=DIR]
       mossglen-web list-players [--state=DIR]
       mossglen-web playing [--state=DIR]
       mossglen-web end-game NAME [--state=DIR]
       mossglen-web add-spectator NAME [--url=URL] [--state=DIR]
       mossglen-web remove-spectator NAME [--state=DIR]
       mossglen-web list-spectators [--state=DIR]

Plays Mossglen in a web browser. Each player has a secret link, printed once
by add-player, good for one browser: opening it signs that browser in and
uses the link up. new-link prints another (the last one stops working).
The player's game folder is DIR/games/NAME. playing lists the games of a
running gateway (who, from where, since when); end-game ends one of them,
keeping its last save; remove-player ends the removed player's game. Each
game is recorded into DIR/recordings/NAME. A spectator's link, printed once
by add-spectator, opens the list of the games being played now, to watch
one.

Options of serve:
  --listen=ADDRESS         address to listen on (default 127.0.0.1)
  --port=N                 port (default 8080; 0 picks a free one)
  --origin=URL             an origin the page may be loaded from, such as
                           https://games.example.org (repeatable; default the
                           listening address and localhost). Give the public
                           origin when a reverse proxy is in front.
  --game=PROGRAM           the game (default $MOSSGLEN_WEB_GAME, else mossglen)
  --max-connections=N      games at once in all (default 200)
  --max-per-address=N      connections at once from one client address
                           (default 20)
  --trusted-proxy=ADDRESS  a reverse proxy's address: its connections are not
                           capped and their client is the last address of
                           X-Forwarded-For (repeatable)
  --idle-seconds=N         an HTTP connection idle or with unfinished headers
                           is closed after N seconds (default 10)
  --ping-seconds=N         each page is pinged every N seconds; one that has
                           not answered by the next ping ends its game
                           (default 10)
  --max-message-bytes=N    largest message from a page, at least 1 (default 4096)
  --sign-ups-per-hour=N    open sign-up: a visitor without a link may pick a
                           name and play, N in all each hour (default 0: off)
  --sign-ups-per-address=N sign-ups from one client address a day (default 2)
  --game-idle-limit=N      a game with no key for N seconds ends, keeping its
                           last save (default 3600; 0: no limit)
  --max-recording-bytes=N  a game's recording stops before it grows past N
                           bytes, the game going on (default 8388608; 0: no
                           bound)
Common options:
  --state=DIR              the gateway's folder: players.json and the games
                           (default $XDG_STATE_HOME/mossglen-web, or
                           ~/.local/state/mossglen-web)
  --store=URI              keep the players and their games in the game
                           database instead (service=NAME or a libpq URI),
                           shared by every gateway and SSH host of it
  --host-players=PROGRAM   the game's command for the database's players
                           (default $MOSSGLEN_WEB_HOST_PLAYERS, else
                           /usr/libexec/mossglen/mossglen-host-players)
  --url=URL                the address players open, in printed links
                           (default http://127.0.0.1:8080)
`;

const NUMBERS = {
  port: 'port',
  'max-connections': 'maxConnections',
  'max-per-address': 'maxPerAddress',
  // Kept so that old command lines still start: a player now has one game
  // at a time, and the gateway says it ignores this.
  'max-per-player': 'maxPerPlayer',
  'idle-seconds': 'idleSeconds',
  'ping-seconds': 'pingSeconds',
  'sign-ups-per-hour': 'signUpsPerHour',
  'sign-ups-per-address': 'signUpsPerAddress',
  'max-message-bytes': 'maxMessageBytes',
  'game-idle-limit': 'gameIdleLimit',
  'max-recording-bytes': 'maxRecordingBytes',
};

// The WebSocket library takes a size cap of 0 for no cap at all; a bound of
// 0 seconds would close everything at once.
const AT_LEAST_ONE = new Set(['max-message-bytes', 'max-per-address', 'idle-seconds', 'ping-seconds', 'sign-ups-per-address']);
// The game refuses an idle limit of more than a day.
const AT_MOST = { 'game-idle-limit': 86400 };

function defaultStateFolder() {
  const base = process.env.XDG_STATE_HOME || path.join(os.homedir(), '.local', 'state');
  return path.join(base, 'mossglen-web');
}

// use-link and sign-up are the gateway's own, run under the players file's
// lock: use-link uses up the link on its standard input and prints the
// player and the new session; sign-up NAME adds a player and prints a
// session and an unused link.
const NAMED = new Set(['add-player', 'new-link', 'remove-player', 'end-game', 'sign-up', 'add-spectator', 'remove-spectator']);
const COMMANDS = new Set([...NAMED, 'serve', 'list-players', 'playing', 'use-link', 'list-spectators']);
// The commands that change players.json.
const CHANGING = new Set(['add-player', 'new-link', 'remove-player', 'use-link', 'sign-up', 'add-spectator', 'remove-spectator']);

class UsageError extends Error {}

// { command, name, options } from the arguments after the program's name.
function parseCommandLine(argv) {
  const [command, ...rest] = argv;
  const options = {
    stateFolder: defaultStateFolder(),
    game: process.env.MOSSGLEN_WEB_GAME || 'mossglen',
    hostPlayers: process.env.MOSSGLEN_WEB_HOST_PLAYERS || '/usr/libexec/mossglen/mossglen-host-players',
    url: 'http://127.0.0.1:8080',
  };
  const words = [];
  for (const argument of rest) {
    const match = /^--([a-z-]+)=(.*)$/s.exec(argument);
    if (!match) {
      if (argument.startsWith('-')) throw new UsageError(`unknown option ${argument}`);
      words.push(argument);
      continue;
    }
    const [, key, value] = match;
    if (Object.hasOwn(NUMBERS, key)) {
      if (!/^[0-9]{1,9}$/.test(value)) throw new UsageError(`--${key} takes a whole number`);
      if (AT_LEAST_ONE.has(key) && Number(value) < 1) throw new UsageError(`--${key} takes a whole number of at least 1`);
      if (Object.hasOwn(AT_MOST, key) && Number(value) > AT_MOST[key]) {
        throw new UsageError(`--${key} takes a whole number of at most ${AT_MOST[key]}`);
      }
      options[NUMBERS[key]] = Number(value);
    } else if (key === 'listen') options.host = value;
    else if (key === 'trusted-proxy') (options.trustedProxies ||= []).push(value);
    else if (key === 'origin') (options.origins ||= []).push(new URL(value).origin);
    else if (key === 'game') options.game = value;
    else if (key === 'store' && value !== '') options.store = value;
    else if (key === 'host-players') options.hostPlayers = value;
    else if (key === 'state') options.stateFolder = path.resolve(value);
    else if (key === 'url') options.url = value.replace(/\/+$/, '');
    else throw new UsageError(`unknown option --${key}`);
  }
  const takesName = NAMED.has(command);
  if (!COMMANDS.has(command)) {
    throw new UsageError(command ? `unknown command ${command}` : 'no command');
  }
  if (words.length !== (takesName ? 1 : 0)) throw new UsageError(takesName ? `${command} takes one NAME` : `${command} takes no NAME`);
  return { command, name: words[0], options };
}

module.exports = { parseCommandLine, UsageError, USAGE, CHANGING };
