// The gateway: an HTTP server for the page and the token exchange, and a
// WebSocket at /play where each accepted connection gets its own game.
//
// What it lets in: a WebSocket only from an allowed Origin, from a player
// whose cookie holds a current token, within the caps on connections (in all
// and per player) and on message size. Everything the page sends is either
// key bytes for the game or a count of drawn bytes; see GameSession.
'use strict';

const fs = require('node:fs');
const http = require('node:http');

const { requirePackage } = require('./packages');
const { WebSocketServer } = requirePackage('ws');
const { playerCookie, setPlayerCookie, clearPlayerCookie } = require('./cookies');
const { gameLaunch } = require('./game_launch');
const { GameSession } = require('./game_session');
const { PAGE_FILES } = require('./page_files');
const { Players } = require('./players');
const { REFUSALS } = require('./refusals');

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
const MAX_TOKEN_REQUEST_BYTES = 256;

// The path of a request's target; null for one that is not a URL at all,
// which a client may send on purpose.
function pathOf(target) {
  try {
    return new URL(target, 'http://gateway').pathname;
  } catch {
    return null;
  }
}

const DEFAULTS = {
  host: '127.0.0.1',
  port: 8080,
  origins: null, // the gateway's own address when not given
  maxConnections: 200,
  maxPerPlayer: 2,
  maxMessageBytes: 4096,
  highWater: 256 * 1024,
  lowWater: 64 * 1024,
  hangUpGrace: 3000,
};

class Gateway {
  // options: DEFAULTS, and stateFolder and game (the program) always.
  constructor(options) {
    this.options = { ...DEFAULTS, ...options };
    this.players = new Players(this.options.stateFolder);
    this.sockets = new Set();
    this.sessions = new Set();
    this.pageFiles = new Map(
      Object.entries(PAGE_FILES).map(([route, { file, type }]) => [route, { body: fs.readFileSync(file), type }]),
    );
    this.server = http.createServer((request, response) => this.serveHttp(request, response));
    this.webSockets = new WebSocketServer({ noServer: true, maxPayload: this.options.maxMessageBytes, clientTracking: false });
    this.server.on('upgrade', (request, socket, head) => this.upgrade(request, socket, head));
  }

  log(line) {
    if (this.options.log) this.options.log(line);
  }

  listen() {
    return new Promise((resolve, reject) => {
      this.server.once('error', reject);
      this.server.listen(this.options.port, this.options.host, () => {
        const { port } = this.server.address();
        this.port = port;
        const host = this.options.host.includes(':') ? `[${this.options.host}]` : this.options.host;
        this.origins = new Set(this.options.origins || [`http://${host}:${port}`, `http://localhost:${port}`]);
        this.secureCookie = [...this.origins].every((origin) => origin.startsWith('https:'));
        resolve(port);
      });
    });
  }

  // Stops listening, hangs up on every game and resolves once all have ended.
  async stop() {
    this.stopping = true;
    this.server.close();
    for (const socket of this.sockets) socket.close(REFUSALS.stopping.code, REFUSALS.stopping.text);
    await Promise.all([...this.sessions].map((session) => session.end()));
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
    const page = this.pageFiles.get(route);
    if (!page || (request.method !== 'GET' && request.method !== 'HEAD')) {
      response.writeHead(page ? 405 : 404, { 'Content-Type': 'text/plain; charset=utf-8' });
      response.end(page ? 'Method not allowed\n' : 'Not found\n');
      return;
    }
    response.writeHead(200, { 'Content-Type': page.type, 'Content-Length': page.body.length });
    response.end(request.method === 'HEAD' ? undefined : page.body);
  }

  // The link's token, posted by the page, becomes the player's cookie.
  exchangeToken(request, response) {
    const refuse = (status, text) => {
      response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', 'Set-Cookie': clearPlayerCookie(this.secureCookie) });
      response.end(text);
    };
    if (!this.origins.has(request.headers.origin)) {
      refuse(403, 'This page was not opened from the game server.');
      return;
    }
    let body = '';
    let tooLong = false;
    request.setEncoding('utf8');
    // A client that goes away mid-request leaves nothing to answer.
    request.on('error', () => {});
    request.on('data', (chunk) => {
      body += chunk;
      if (body.length > MAX_TOKEN_REQUEST_BYTES) {
        tooLong = true;
        request.destroy();
      }
    });
    request.on('end', () => {
      if (tooLong) return;
      const token = body.trim();
      if (this.playerOf(token) === null) {
        refuse(403, REFUSALS.unknownPlayer.text);
        return;
      }
      response.writeHead(204, { 'Set-Cookie': setPlayerCookie(token, this.secureCookie) });
      response.end();
    });
  }

  upgrade(request, socket, head) {
    const refuseUpgrade = (status) => {
      socket.end(`HTTP/1.1 ${status} ${http.STATUS_CODES[status]}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
    };
    if (pathOf(request.url) !== '/play') {
      refuseUpgrade(404);
      return;
    }
    // A page of another site must not play on this player's cookie.
    if (!this.origins.has(request.headers.origin)) {
      refuseUpgrade(403);
      return;
    }
    this.webSockets.handleUpgrade(request, socket, head, (webSocket) => this.connect(webSocket, request));
  }

  connect(socket, request) {
    const refuse = (refusal) => socket.close(refusal.code, refusal.text);
    if (this.stopping) return refuse(REFUSALS.stopping);
    if (this.sockets.size >= this.options.maxConnections) return refuse(REFUSALS.full);
    const token = playerCookie(request.headers.cookie);
    if (token === null || token === '') return refuse(REFUSALS.noPlayer);
    const name = this.playerOf(token);
    if (name === null) return refuse(REFUSALS.unknownPlayer);
    // Pages open now: a game still ending after its page closed counts no more.
    const ofPlayer = [...this.sessions].filter((session) => session.player === name && session.socket.readyState === session.socket.OPEN).length;
    if (ofPlayer >= this.options.maxPerPlayer) return refuse(REFUSALS.playerBusy);

    this.sockets.add(socket);
    socket.on('close', () => this.sockets.delete(socket));
    socket.on('error', () => socket.terminate());
    const launch = gameLaunch(this.options.game, this.players.folderOf(name));
    let session;
    try {
      session = this.startGame(socket, launch, name);
    } catch (error) {
      this.log(`the game of ${name} could not be started: ${error.message}`);
      return refuse(REFUSALS.gameNotStarted);
    }
    this.log(`${name} connected; game pid ${session.pid}`);
    return session;
  }

  startGame(socket, launch, name) {
    const session = new GameSession(socket, launch, this.options, (ended, { exitCode, signal }) => {
      this.sessions.delete(ended);
      const how = signal ? `on signal ${signal}` : `with status ${exitCode}`;
      this.log(`the game of ${name} (pid ${ended.pid}) ended ${how}${ended.hungUp ? ' after its page had gone' : ''}`);
    });
    session.player = name;
    this.sessions.add(session);
    return session;
  }

  // The player holding the token, or null. A players file that cannot be
  // read lets nobody in, and says why in the log.
  playerOf(token) {
    try {
      return this.players.nameOf(token);
    } catch (error) {
      this.log(`cannot read ${this.players.file}: ${error.message}`);
      return null;
    }
  }
}

module.exports = { Gateway, DEFAULTS };
