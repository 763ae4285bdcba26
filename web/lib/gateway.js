// The gateway: an HTTP server for the page and the token exchange, and a
// WebSocket at /play where each accepted connection gets its own game.
//
// What it lets in: a WebSocket only from an allowed Origin, from a player
// whose cookie holds a current token, within the caps on connections (in all
// and per client address) and on message size. Everything the page sends is
// either key bytes for the game or a count of drawn bytes; see GameSession.
// Each game is recorded, and watched by spectators; see Spectators.
//
// A player has one game at a time. A page of a player whose game is open in
// another page is told so (openElsewhere); asking for /play?take-over=1 ends
// that game (it keeps its last save) and starts the new one once it is gone.
'use strict';

const fs = require('node:fs');
const http = require('node:http');

const { requirePackage } = require('./packages');
const { WebSocketServer } = requirePackage('ws');
const { ConnectionBounds, isOutOfDescriptors } = require('./connection_bounds');
const { listenForControl } = require('./control');
const { playerCookie, setPlayerCookie } = require('./cookies');
const { DatabasePlayers } = require('./database_players');
const { gameLaunch, databaseGameLaunch } = require('./game_launch');
const { GameSession } = require('./game_session');
const { Liveness } = require('./liveness');
const { runLocked } = require('./locked_players');
const { PAGE_FILES } = require('./page_files');
const { Players, nameRefusal } = require('./players');
const { REFUSALS } = require('./refusals');
const { SignUpCaps } = require('./sign_up');
const { Spectators } = require('./watchers');

const SECURITY_HEADERS = {
  'Referrer-Policy': 'no-referrer',
  'X-Content-Type-Options': 'nosniff',
  'X-Frame-Options': 'DENY',
  'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Resource-Policy': 'same-origin',
  // The terminal emulator sets its own styles from script.
  'Content-Security-Policy':
    "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; connect-src 'self'; " +
    "font-src 'self'; img-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'",
  'Cache-Control': 'no-store',
};
const MAX_SMALL_REQUEST_BYTES = 256;
// Answered for health checks (see answerHealth).
const HEALTH_PATH = '/health';

// The path of a request's target; null for one that is not a URL at all,
// which a client may send on purpose.
function pathOf(target) {
  return urlOf(target)?.pathname ?? null;
}

function urlOf(target) {
  try {
    return new URL(target, 'http://gateway');
  } catch {
    return null;
  }
}

function answerText(response, status, text) {
  response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8' });
  response.end(text);
}

// A request's body, or null when the client sent more than `limit` bytes
// (and the connection is closed) or went away.
function readSmallBody(request, limit) {
  return new Promise((resolve) => {
    let body = '';
    request.setEncoding('utf8');
    // A client that goes away mid-request leaves nothing to answer.
    request.on('error', () => resolve(null));
    request.on('data', (chunk) => {
      body += chunk;
      if (body.length > limit) {
        request.destroy();
        resolve(null);
      }
    });
    request.on('end', () => resolve(body));
  });
}

const DEFAULTS = {
  host: '127.0.0.1',
  port: 8080,
  origins: null, // the gateway's own address when not given
  maxConnections: 200,
  maxPerAddress: 20,
  trustedProxies: [],
  idleSeconds: 10,
  pingSeconds: 10,
  signUpsPerHour: 0, // no open sign-up
  signUpsPerAddress: 2,
  maxMessageBytes: 4096,
  // The game's own bounds, as the SSH host's snippet sets them: a game left
  // an hour without a key ends keeping its last save; a recording stops at
  // 8 MiB (the newest 30 of a player are kept).
  gameIdleLimit: 3600,
  maxRecordingBytes: 8 * 1024 * 1024,
  highWater: 256 * 1024,
  lowWater: 64 * 1024,
  hangUpGrace: 3000,
  // With the players in the game database: how often the gateway looks for
  // players removed (on any gateway) whose games it still runs.
  removalCheck: 2000,
};

class Gateway {
  // options: DEFAULTS, and stateFolder and game (the program) always.
  constructor(options) {
    this.options = { ...DEFAULTS, ...options };
    // In the game database (--store) every gateway of it shares the players.
    this.players = this.options.store
      ? new DatabasePlayers(this.options.store, this.options.hostPlayers)
      : new Players(this.options.stateFolder);
    this.lookingUp = 0;
    this.signUps = this.options.signUpsPerHour > 0
      ? new SignUpCaps({ perHour: this.options.signUpsPerHour, perAddress: this.options.signUpsPerAddress })
      : null;
    this.sockets = new Set();
    this.sessions = new Set();
    this.spectators = new Spectators(this);
    this.pageFiles = new Map(
      Object.entries(PAGE_FILES).map(([route, { file, type }]) => [route, { body: fs.readFileSync(file), type }]),
    );
    // The idle bounds are checked each second rather than Node's 30.
    const idleMs = this.options.idleSeconds * 1000;
    this.server = http.createServer({ connectionsCheckingInterval: Math.min(1000, idleMs) }, (request, response) => this.serveHttp(request, response));
    this.bounds = new ConnectionBounds(this.server, {
      idleMs,
      maxPerAddress: this.options.maxPerAddress,
      maxGames: this.options.maxConnections,
      trustedProxies: this.options.trustedProxies,
      log: (line) => this.log(line),
    });
    this.liveness = new Liveness(this.options.pingSeconds * 1000, (socket) => {
      if (socket.session) this.log(`${socket.session.player} from ${socket.session.address}: the page stopped answering; hanging up`);
    });
    this.webSockets = new WebSocketServer({ noServer: true, maxPayload: this.options.maxMessageBytes, clientTracking: false });
    this.server.on('upgrade', (request, socket, head) => this.upgrade(request, socket, head));
  }

  log(line) {
    if (this.options.log) this.options.log(line);
  }

  async listen() {
    try {
      this.control = await listenForControl(this.options.stateFolder, (request) => this.answerAdmin(request));
    } catch (error) {
      // A state folder whose path is too long for a Unix socket, say.
      this.log(`the admin's socket cannot be made (${error.message}): playing, end-game and remove-player cannot reach this gateway`);
    }
    return new Promise((resolve, reject) => {
      this.server.once('error', reject);
      this.server.listen(this.options.port, this.options.host, () => {
        const { port } = this.server.address();
        this.port = port;
        const host = this.options.host.includes(':') ? `[${this.options.host}]` : this.options.host;
        this.origins = new Set(this.options.origins || [`http://${host}:${port}`, `http://localhost:${port}`]);
        this.secureCookie = [...this.origins].every((origin) => origin.startsWith('https:'));
        this.server.removeListener('error', reject);
        if (this.options.store) this.removalTimer = setInterval(() => this.endRemovedPlayers(), this.options.removalCheck);
        resolve(port);
      });
    });
  }

  // Stops listening, hangs up on every game and resolves once all have ended.
  async stop() {
    this.stopping = true;
    clearInterval(this.removalTimer);
    this.liveness.stop();
    this.server.close();
    if (this.control) this.control.close();
    for (const socket of this.sockets) socket.close(REFUSALS.stopping.code, REFUSALS.stopping.text);
    await Promise.all([...this.sessions].map((session) => session.end()).concat(this.spectators.stop()));
    this.server.closeAllConnections();
  }

  serveHttp(request, response) {
    for (const [name, value] of Object.entries(SECURITY_HEADERS)) response.setHeader(name, value);
    const route = pathOf(request.url);
    if (route === null) {
      response.writeHead(400, { 'Content-Type': 'text/plain; charset=utf-8' });
      response.end('Bad request\n');
      return;
    }
    if (route === '/session' && request.method === 'POST') {
      this.exchangeToken(request, response);
      return;
    }
    if (route === '/sign-up' && this.signUps && (request.method === 'GET' || request.method === 'POST')) {
      if (request.method === 'GET') {
        response.writeHead(204);
        response.end();
      } else {
        this.signUp(request, response);
      }
      return;
    }
    if (route === '/session' && request.method === 'GET') {
      this.answerSession(request, response);
      return;
    }
    if (route === HEALTH_PATH && (request.method === 'GET' || request.method === 'HEAD')) {
      this.answerHealth(request, response);
      return;
    }
    if (this.spectators.serveHttp(request, response, route)) return;
    const page = this.pageFiles.get(route);
    if (!page || (request.method !== 'GET' && request.method !== 'HEAD')) {
      response.writeHead(page ? 405 : 404, { 'Content-Type': 'text/plain; charset=utf-8' });
      response.end(page ? 'Method not allowed\n' : 'Not found\n');
      return;
    }
    response.writeHead(200, { 'Content-Type': page.type, 'Content-Length': page.body.length });
    response.end(request.method === 'HEAD' ? undefined : page.body);
  }

  // 204 when the cookie is a current session, else 401.
  async answerSession(request, response) {
    const known = (await this.playerOf(playerCookie(request.headers.cookie))) !== null;
    response.writeHead(known ? 204 : 401, { 'Content-Type': 'text/plain; charset=utf-8' });
    response.end(known ? undefined : REFUSALS.noPlayer.text);
  }

  // For a load balancer in front: 200 while the gateway takes new games,
  // 503 once it is stopping, so that no new player is sent to it.
  answerHealth(request, response) {
    const [status, text] = this.stopping ? [503, 'stopping\n'] : [200, 'ok\n'];
    response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': text.length });
    response.end(request.method === 'HEAD' ? undefined : text);
  }

  // The few bytes a page of ours posted, trimmed, or null when the request
  // was refused: from a page of another site (answered 403), or longer than
  // MAX_SMALL_REQUEST_BYTES (the connection closed).
  async postedText(request, response) {
    if (!this.origins.has(request.headers.origin)) {
      answerText(response, 403, 'This page was not opened from the game server.');
      return null;
    }
    const body = await readSmallBody(request, MAX_SMALL_REQUEST_BYTES);
    return body === null ? null : body.trim();
  }

  // A visitor's sign-up
  // A visitor's sign-up: the name posted, a new player signed in by the
  // cookie, and the link for another browser in the answer, once.
  async signUp(request, response) {
    const answer = (status, text) => answerText(response, status, text);
    const name = await this.postedText(request, response);
    if (name === null) return null;
    const address = this.bounds.clientAddress(request);
    const refusal = this.signUps.refusal(address);
    if (refusal) {
      this.log(`from ${address}: a sign-up as ${JSON.stringify(name)} refused: ${refusal}`);
      return answer(429, refusal);
    }
    // Every try counts, a name refused too: each runs the name's check.
    this.signUps.attempted(address);
    const badName = nameRefusal(name);
    if (badName) return answer(400, badName);
    let session;
    let link;
    try {
      ({ session, link } = await this.newPlayer(name));
    } catch (error) {
      if (/already a player named/.test(error.message)) return answer(409, `The name ${name} is taken. Pick another.`);
      this.log(`from ${address}: a sign-up as ${name} failed: ${error.message}`);
      return answer(503, 'The sign-up could not be made now. Try again later.');
    }
    this.signUps.signedUp(address);
    this.log(`${name} from ${address}: signed up`);
    response.writeHead(201, { 'Content-Type': 'application/json', 'Set-Cookie': setPlayerCookie(session, this.secureCookie) });
    response.end(JSON.stringify({ name, link: `${request.headers.origin}/#${link}` }));
    return null;
  }

  // The link's token, posted by the page, is used up: a new session token
  // becomes the player's cookie. A refusal leaves the cookie there may be
  // as it is: a wrong or stale link does not end a valid session.
  async exchangeToken(request, response) {
    const refuse = (status, text) => answerText(response, status, text);
    const token = await this.postedText(request, response);
    if (token === null) return null;
    const address = this.bounds.clientAddress(request);
    let used;
    try {
      used = await this.useLink(token);
    } catch (error) {
      this.log(`from ${address}: a link could not be used: ${error.message}`);
      return refuse(503, 'The link could not be checked now. Try again later.');
    }
    // Null too when another page used the link first.
    if (!used) return refuse(403, REFUSALS.usedLink.text);
    const { name, session } = used;
    this.log(`${name} from ${address}: used a link`);
    response.writeHead(204, { 'Set-Cookie': setPlayerCookie(session, this.secureCookie) });
    response.end();
    return null;
  }

  // A new player `name`: { session, link }, its first session and a link
  // for another browser. The players file is changed under its lock, by the
  // admin command; in the game database the transaction is the lock.
  async newPlayer(name) {
    if (this.options.store) {
      const { session } = await this.players.useLink(await this.players.add(name, { newName: true }));
      return { session, link: await this.players.newLink(name) };
    }
    const [session, link] = (await runLocked(this.options.stateFolder, ['sign-up', name])).trim().split(' ');
    return { session, link };
  }

  // Uses up the link `token`: { name, session }, or null for no current link.
  async useLink(token) {
    if (this.options.store) return this.players.useLink(token);
    if (this.players.nameOfLink(token) === null) return null;
    const [name, session] = (await runLocked(this.options.stateFolder, ['use-link'], token)).trim().split(' ');
    return session ? { name, session } : null;
  }

  // A request of an admin command, over the control socket.
  async answerAdmin(request) {
    if (request.command === 'playing') {
      return {
        playing: [...this.sessions].map((session) => ({
          name: session.player, address: session.address, since: session.since.toISOString(), pid: session.pid,
        })),
      };
    }
    if (request.command === 'end-game' && typeof request.name === 'string') {
      const game = this.gameOf(request.name);
      if (!game) return { ended: false };
      this.log(`${request.name} from ${game.address}: the game is ended by the host${request.removed ? ', who removed the player' : ''}`);
      await game.end(request.removed ? REFUSALS.removed : REFUSALS.endedByHost);
      return { ended: true };
    }
    return { error: 'unknown request' };
  }

  upgrade(request, socket, head) {
    const refuseUpgrade = (status) => {
      socket.end(`HTTP/1.1 ${status} ${http.STATUS_CODES[status]}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
    };
    const route = pathOf(request.url);
    if (route !== '/play' && route !== '/watch/socket') {
      refuseUpgrade(404);
      return;
    }
    // A page of another site must not play on this player's cookie.
    if (!this.origins.has(request.headers.origin)) {
      refuseUpgrade(403);
      return;
    }
    this.bounds.upgraded(socket);
    this.webSockets.handleUpgrade(request, socket, head, (webSocket) => {
      if (route === '/watch/socket') {
        this.spectators.connect(webSocket, request).catch((error) => {
          this.log(`a spectator's connection failed: ${error.message}`);
          webSocket.terminate();
        });
        return;
      }
      this.connect(webSocket, request).catch((error) => {
        this.log(`a connection failed: ${error.message}`);
        webSocket.terminate();
      });
    });
  }

  async connect(socket, request) {
    const refuse = (refusal) => socket.close(refusal.code, refusal.text);
    const address = this.bounds.clientAddress(request);
    if (this.stopping) return refuse(REFUSALS.stopping);
    // A lookup in the game database takes a moment: its place is held meanwhile.
    if (this.sockets.size + this.lookingUp >= this.options.maxConnections) return refuse(REFUSALS.full);
    // Through a proxy the cap on connections per address cannot see the
    // client: the games open from its address are capped instead.
    if (this.bounds.isProxied(request) && [...this.sockets].filter((open) => open.address === address).length >= this.options.maxPerAddress) {
      return refuse(REFUSALS.busyAddress);
    }
    const token = playerCookie(request.headers.cookie);
    if (token === null || token === '') return refuse(REFUSALS.noPlayer);
    const name = await this.lookUpFor(socket, this.playerOf(token));
    if (name === undefined) return null;
    if (name === null) return refuse(REFUSALS.unknownPlayer);

    socket.address = address;
    this.sockets.add(socket);
    socket.on('close', () => this.sockets.delete(socket));
    this.liveness.watch(socket);
    const takeOver = urlOf(request.url).searchParams.get('take-over') === '1';
    // The game this player has now: refused while its page is open, unless
    // this page takes it over; waited for when it is already ending.
    for (let running = this.gameOf(name); running; running = this.gameOf(name)) {
      const open = running.socket.readyState === running.socket.OPEN;
      if (open && !takeOver) return refuse(REFUSALS.openElsewhere);
      if (open) this.log(`${name} from ${address}: takes over the game open from ${running.address}`);
      running.end(REFUSALS.takenOver);
      await running.exitPromise;
      if (socket.readyState !== socket.OPEN) return null;
    }
    let session;
    try {
      const recording = this.spectators.recordingFor(name);
      const bounds = { idleLimitSeconds: this.options.gameIdleLimit, maxRecordingBytes: this.options.maxRecordingBytes };
      const launch = this.options.store
        ? databaseGameLaunch(this.options.game, this.options.store, name, this.options.stateFolder, recording, bounds)
        : gameLaunch(this.options.game, this.players.folderOf(name), recording, bounds);
      session = this.startGame(socket, launch, name, address);
      this.spectators.recorded(session, recording);
    } catch (error) {
      if (isOutOfDescriptors(error)) this.bounds.failed(`the start of ${name}'s game`, error);
      this.log(`${name} from ${address}: the game could not be started: ${error.message}`);
      return refuse(REFUSALS.gameNotStarted);
    }
    this.log(`${name} from ${address}: connected; game pid ${session.pid}`);
    return session;
  }

  // What `lookup` (a promise) finds for the WebSocket `socket`, whose place
  // among the connections is held meanwhile: a lookup in the game database
  // takes a moment. Undefined when the gateway began stopping (the page is
  // told so) or the page left meanwhile; a connection failing meanwhile
  // ends quietly.
  async lookUpFor(socket, lookup) {
    socket.on('error', () => socket.terminate());
    this.lookingUp += 1;
    try {
      const found = await lookup;
      if (this.stopping) socket.close(REFUSALS.stopping.code, REFUSALS.stopping.text);
      return this.stopping || socket.readyState !== socket.OPEN ? undefined : found;
    } finally {
      this.lookingUp -= 1;
    }
  }

  // The player's game that has not ended yet, or undefined.
  gameOf(name) {
    return [...this.sessions].find((session) => session.player === name);
  }

  startGame(socket, launch, name, address) {
    const session = new GameSession(socket, launch, this.options, (ended, { exitCode, signal }) => {
      this.sessions.delete(ended);
      const how = signal ? `on signal ${signal}` : `with status ${exitCode}`;
      this.log(`${name} from ${address}: the game (pid ${ended.pid}) ended ${how}${ended.hungUp ? ' after its page had gone' : ''}`);
    });
    session.player = name;
    session.address = address;
    session.since = new Date();
    socket.session = session;
    this.sessions.add(session);
    return session;
  }

  // The player whose session the token is, or null. Players that cannot be
  // read let nobody in, and the log says why.
  async playerOf(token) {
    try {
      return await this.players.nameOf(token);
    } catch (error) {
      if (isOutOfDescriptors(error)) this.bounds.failed(`reading ${this.players.file}`, error);
      else this.log(`cannot read ${this.players.file}: ${error.message}`);
      return null;
    }
  }

  // Hangs up on the games of players no longer in the game database: a
  // player removed on any gateway loses the game within `removalCheck` ms
  // (and the game's own hang-up), keeping its last save.
  async endRemovedPlayers() {
    if (this.checkingRemovals || this.sessions.size === 0) return;
    this.checkingRemovals = true;
    try {
      const names = await this.players.currentNames();
      for (const session of this.sessions) {
        if (names.has(session.player) || session.ending) continue;
        this.log(`${session.player} from ${session.address}: the player was removed; ending the game (pid ${session.pid})`);
        session.ending = true;
        session.end(REFUSALS.removed);
      }
    } catch (error) {
      this.log(`cannot check for removed players: ${error.message}`);
    } finally {
      this.checkingRemovals = false;
    }
  }
}

module.exports = { Gateway, DEFAULTS };
