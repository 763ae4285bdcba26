// Spectators: the games being played now, and each one shown live and
// read-only to whoever watches it.
//
// Every game the gateway starts records itself into
// STATE/recordings/NAME/, one new file a game (the newest `KEPT_RECORDINGS`
// of a player are kept). A spectator's WebSocket at /watch/socket?game=ID
// gets a program of its own, the game's --watch mode on that recording, in a
// pseudo-terminal of 80 x 25, exactly as the SSH host's spectator key does:
// it plays what is written so far at full speed, so the spectator sees the
// current screen at once, then each screen as the game draws it, and ends
// when the game ends (the socket then closes as "The game has ended.").
// Nothing a spectator sends reaches the game: the watcher reads no key the
// page sends (only the counts of drawn bytes, for flow control), and the
// watcher itself never writes to the game.
//
// Who may watch: a player (by the player's cookie) or a spectator, whose
// link, printed by `mossglen-web add-spectator`, is exchanged at
// /watch/session for a cookie of its own; each with at most
// `WATCHERS_PER_VIEWER` watchers at once. Watchers count towards
// `--max-connections`. GET /games lists the games as JSON.
'use strict';

const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');

const { SPECTATOR_COOKIE_NAME, cookieValue, playerCookie, setCookie } = require('./cookies');
const { gameEnvironment } = require('./game_launch');
const { GameSession } = require('./game_session');
const { Players } = require('./players');
const { REFUSALS } = require('./refusals');

const KEPT_RECORDINGS = 30;
const WATCHERS_PER_VIEWER = 2;
const GAME_ID = /^[A-Za-z0-9_-]{12}$/;
const NOT_ALLOWED = 'This page has no spectator or player link. Open the link you were given.';

// A watcher: the game's --watch mode for one spectator. Like a game's
// session in all but the keys, which it drops.
class WatchSession extends GameSession {
  receive(data, isBinary) {
    if (isBinary) return;
    super.receive(data, isBinary);
  }
}

// The recording's name: the start's date and time, then a number that
// keeps two games started in the same second apart.
function recordingName(now, count) {
  const pad = (number) => String(number).padStart(2, '0');
  const date = `${now.getUTCFullYear()}-${pad(now.getUTCMonth() + 1)}-${pad(now.getUTCDate())}`;
  const time = `${pad(now.getUTCHours())}${pad(now.getUTCMinutes())}${pad(now.getUTCSeconds())}`;
  return `${date}-${time}-${process.pid}-${count}.rec`;
}

class Spectators {
  constructor(gateway) {
    this.gateway = gateway;
    this.options = gateway.options;
    this.passes = new Players(this.options.stateFolder, 'spectators.json');
    this.folder = path.join(this.options.stateFolder, 'recordings');
    this.watchers = new Set();
    this.started = 0;
  }

  // A new file for the player's next game, after the player's oldest
  // recordings beyond the newest KEPT_RECORDINGS - 1 are removed.
  recordingFor(name) {
    const folder = path.join(this.folder, name);
    fs.mkdirSync(folder, { recursive: true, mode: 0o700 });
    const old = fs.readdirSync(folder).filter((file) => file.endsWith('.rec')).sort();
    for (const file of old.slice(0, Math.max(0, old.length - (KEPT_RECORDINGS - 1)))) {
      fs.rmSync(path.join(folder, file), { force: true });
    }
    this.started += 1;
    return path.join(folder, recordingName(new Date(), this.started));
  }

  // Marks a game's session as one to list.
  recorded(session, recording) {
    session.recording = recording;
    session.watchId = crypto.randomBytes(9).toString('base64url');
    session.startedAt = new Date();
  }

  // The games being played now, oldest first.
  games() {
    return [...this.gateway.sessions]
      .filter((session) => session.watchId && !session.exited)
      .sort((a, b) => a.startedAt - b.startedAt);
  }

  // Who is asking, when a player or a spectator: "player NAME" or
  // "spectator NAME"; else null. A promise: a player in the game database
  // is looked up there.
  async viewerOf(request) {
    const player = await this.gateway.playerOf(playerCookie(request.headers.cookie) ?? '');
    if (player !== null) return `player ${player}`;
    const spectator = this.spectatorOf(cookieValue(request.headers.cookie, SPECTATOR_COOKIE_NAME) ?? '');
    return spectator === null ? null : `spectator ${spectator}`;
  }

  // The spectator whose link this token is, or null. A spectator's link
  // is not used up as a player's is: it lets nobody play, and stays good
  // until remove-spectator.
  spectatorOf(token) {
    try {
      return this.passes.nameOfLink(token);
    } catch (error) {
      this.gateway.log(`cannot read ${this.passes.file}: ${error.message}`);
      return null;
    }
  }

  // Answers the requests that are the spectators'; false for any other.
  serveHttp(request, response, route) {
    if (route === '/watch/session' && request.method === 'POST') {
      this.exchangeToken(request, response);
      return true;
    }
    if (route !== '/games') return false;
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { 'Content-Type': 'text/plain; charset=utf-8' });
      response.end('Method not allowed\n');
      return true;
    }
    this.answerGames(request, response);
    return true;
  }

  // The list of games, for a player or a spectator only.
  async answerGames(request, response) {
    if ((await this.viewerOf(request)) === null) {
      response.writeHead(403, { 'Content-Type': 'text/plain; charset=utf-8' });
      response.end(`${NOT_ALLOWED}\n`);
      return true;
    }
    const list = this.games().map((session) => ({ id: session.watchId, player: session.player, started: session.startedAt.toISOString() }));
    const body = Buffer.from(`${JSON.stringify({ games: list })}\n`);
    response.writeHead(200, { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': body.length });
    response.end(request.method === 'HEAD' ? undefined : body);
  }

  // The spectator link's token, posted by the page, becomes the spectator's
  // cookie.
  async exchangeToken(request, response) {
    const token = await this.gateway.postedText(request, response);
    if (token === null) return;
    if (this.spectatorOf(token) === null) {
      response.writeHead(403, { 'Content-Type': 'text/plain; charset=utf-8' });
      response.end('This spectator link is not valid: the token is wrong or the spectator was removed.');
      return;
    }
    response.writeHead(204, { 'Set-Cookie': setCookie(SPECTATOR_COOKIE_NAME, token, this.gateway.secureCookie) });
    response.end();
  }

  // A spectator's WebSocket at /watch/socket, from an allowed Origin.
  async connect(socket, request) {
    const refuse = (refusal) => socket.close(refusal.code, refusal.text);
    const gateway = this.gateway;
    if (gateway.stopping) return refuse(REFUSALS.stopping);
    if (gateway.sockets.size + gateway.lookingUp >= this.options.maxConnections) return refuse(REFUSALS.full);
    const viewer = await gateway.lookUpFor(socket, this.viewerOf(request));
    if (viewer === undefined) return null;
    if (viewer === null) return refuse({ code: REFUSALS.noPlayer.code, text: NOT_ALLOWED });
    const open = [...this.watchers].filter((watcher) => watcher.viewer === viewer && watcher.socket.readyState === watcher.socket.OPEN);
    if (open.length >= WATCHERS_PER_VIEWER) return refuse(REFUSALS.watcherBusy);
    const id = new URL(request.url, 'http://gateway').searchParams.get('game') ?? '';
    const game = GAME_ID.test(id) ? this.games().find((session) => session.watchId === id) : undefined;
    if (!game) return refuse(REFUSALS.noSuchGame);

    socket.address = gateway.bounds.clientAddress(request);
    gateway.sockets.add(socket);
    socket.on('close', () => gateway.sockets.delete(socket));
    gateway.liveness.watch(socket);
    const launch = {
      file: this.options.game,
      args: [`--watch=${game.recording}`],
      cwd: '/',
      env: gameEnvironment(path.dirname(game.recording)),
    };
    let watcher;
    try {
      watcher = new WatchSession(socket, launch, this.options, (ended) => this.watchers.delete(ended));
    } catch (error) {
      gateway.log(`a watcher of ${game.player}'s game could not be started: ${error.message}`);
      return refuse(REFUSALS.gameNotStarted);
    }
    watcher.viewer = viewer;
    this.watchers.add(watcher);
    gateway.log(`${viewer} watches ${game.player}'s game; watcher pid ${watcher.pid}`);
    return watcher;
  }

  // Ends every watcher; resolves once all have exited.
  stop() {
    return Promise.all([...this.watchers].map((watcher) => watcher.end()));
  }
}

module.exports = { Spectators, WatchSession, KEPT_RECORDINGS, recordingName };
