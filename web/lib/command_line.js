// The command line of mossglen-web: a command and its --name=value options.
'use strict';

const os = require('node:os');
const path = require('node:path');

const USAGE = `usage: mossglen-web serve [options]
       mossglen-web add-player NAME [--url=URL] [--state=DIR]
       mossglen-web remove-player NAME [--state=DIR]
       mossglen-web list-players [--state=DIR]
       mossglen-web add-spectator NAME [--url=URL] [--state=DIR]
       mossglen-web remove-spectator NAME [--state=DIR]
       mossglen-web list-spectators [--state=DIR]

Plays Mossglen in a web browser. Each player has a secret link, printed once
by add-player; the player's game folder is DIR/games/NAME. Each game is
recorded into DIR/recordings/NAME. A spectator's link, printed once by
add-spectator, opens the list of the games being played now, to watch one.

Options of serve:
  --listen=ADDRESS         address to listen on (default 127.0.0.1)
  --port=N                 port (default 8080; 0 picks a free one)
  --origin=URL             an origin the page may be loaded from, such as
                           https://games.example.org (repeatable; default the
                           listening address and localhost). Give the public
                           origin when a reverse proxy is in front.
  --game=PROGRAM           the game (default $MOSSGLEN_WEB_GAME, else mossglen)
  --max-connections=N      games at once in all (default 200)
  --max-per-player=N       pages open at once per player (default 2)
  --max-message-bytes=N    largest message from a page, at least 1 (default 4096)
Common options:
  --state=DIR              the gateway's folder: players.json and the games
                           (default $XDG_STATE_HOME/mossglen-web, or
                           ~/.local/state/mossglen-web)
  --url=URL                the address players open, in printed links
                           (default http://127.0.0.1:8080)
`;

const NUMBERS = {
  port: 'port',
  'max-connections': 'maxConnections',
  'max-per-player': 'maxPerPlayer',
  'max-message-bytes': 'maxMessageBytes',
};

function defaultStateFolder() {
  const base = process.env.XDG_STATE_HOME || path.join(os.homedir(), '.local', 'state');
  return path.join(base, 'mossglen-web');
}

class UsageError extends Error {}

// { command, name, options } from the arguments after the program's name.
function parseCommandLine(argv) {
  const [command, ...rest] = argv;
  const options = { stateFolder: defaultStateFolder(), game: process.env.MOSSGLEN_WEB_GAME || 'mossglen', url: 'http://127.0.0.1:8080' };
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
      // The WebSocket library takes a size cap of 0 for no cap at all.
      if (key === 'max-message-bytes' && Number(value) < 1) throw new UsageError(`--${key} takes a whole number of at least 1`);
      options[NUMBERS[key]] = Number(value);
    } else if (key === 'listen') options.host = value;
    else if (key === 'origin') (options.origins ||= []).push(new URL(value).origin);
    else if (key === 'game') options.game = value;
    else if (key === 'state') options.stateFolder = path.resolve(value);
    else if (key === 'url') options.url = value.replace(/\/+$/, '');
    else throw new UsageError(`unknown option --${key}`);
  }
  const takesName = ['add-player', 'remove-player', 'add-spectator', 'remove-spectator'].includes(command);
  if (!['serve', 'add-player', 'remove-player', 'list-players', 'add-spectator', 'remove-spectator', 'list-spectators'].includes(command)) {
    throw new UsageError(command ? `unknown command ${command}` : 'no command');
  }
  if (words.length !== (takesName ? 1 : 0)) throw new UsageError(takesName ? `${command} takes one NAME` : `${command} takes no NAME`);
  return { command, name: words[0], options };
}

module.exports = { parseCommandLine, UsageError, USAGE };
