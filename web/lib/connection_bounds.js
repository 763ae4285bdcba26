// Bounds on the TCP connections of the HTTP server, before any of them is a
// game: a connection that sends nothing, or never finishes its headers, or
// sits idle between two requests is closed after `idleMs`; one client
// address holds at most `maxPerAddress` connections at once; and the
// connections in all stop short of the limit of open files, keeping enough
// descriptors for every game's pty and the players file: past that, new
// connections are refused with a line in the log while the games go on.
// (Out of descriptors, Node itself accepts and closes connections without
// a word, and players.json could no longer be read.)
//
// Behind a reverse proxy every connection comes from the proxy's address.
// Connections from a `trustedProxies` address are not capped here (the
// gateway caps the games of each client instead) and the client's address
// of their requests is the last one in X-Forwarded-For, the one the proxy
// itself saw.
'use strict';

const fs = require('node:fs');

const OUT_OF_DESCRIPTORS = new Set(['EMFILE', 'ENFILE']);
const LOG_EVERY_MS = 10000;
// Descriptors kept beyond the games' own: the players file, a game's start,
// the admin's socket, the admin commands the gateway runs.
const SPARE_DESCRIPTORS = 32;
// What one game holds in the gateway: its pty, and its WebSocket's socket,
// which counts among the connections.
const DESCRIPTORS_PER_GAME = 2;

// The soft limit of open files of this process, or null when unknown.
function openFilesLimit() {
  try {
    const line = /^Max open files\s+(\d+)/m.exec(fs.readFileSync('/proc/self/limits', 'utf8'));
    return line ? Number(line[1]) : null;
  } catch {
    return null;
  }
}

function openDescriptors() {
  try {
    return fs.readdirSync('/proc/self/fd').length;
  } catch {
    return 0;
  }
}

function isOutOfDescriptors(error) {
  return Boolean(error) && OUT_OF_DESCRIPTORS.has(error.code);
}

// Calls log(line) at most once each LOG_EVERY_MS per kind of line, adding
// how many were left out meanwhile.
function rareLog(log) {
  const last = new Map();
  return (kind, line) => {
    const now = Date.now();
    const seen = last.get(kind);
    if (seen && now - seen.at < LOG_EVERY_MS) {
      seen.skipped += 1;
      return;
    }
    const skipped = seen ? seen.skipped : 0;
    last.set(kind, { at: now, skipped: 0 });
    log(skipped > 0 ? `${line} (and ${skipped} more like it)` : line);
  };
}

// Addresses as Node gives them: an IPv4 client of a dual-stack socket is
// ::ffff:a.b.c.d.
function plainAddress(address) {
  if (typeof address !== 'string') return 'unknown';
  return address.startsWith('::ffff:') && address.includes('.') ? address.slice(7) : address;
}

class ConnectionBounds {
  // options: { idleMs, maxPerAddress, trustedProxies (addresses), maxGames, log }
  constructor(server, options) {
    this.options = options;
    this.trusted = new Set((options.trustedProxies || []).map(plainAddress));
    this.perAddress = new Map();
    this.rare = rareLog(options.log || (() => {}));
    server.headersTimeout = options.idleMs;
    server.requestTimeout = options.idleMs;
    server.keepAliveTimeout = Math.min(server.keepAliveTimeout, options.idleMs);
    server.on('connection', (socket) => this.admit(socket));
    const limit = openFilesLimit();
    if (limit !== null) {
      const kept = openDescriptors() + SPARE_DESCRIPTORS + (DESCRIPTORS_PER_GAME - 1) * options.maxGames;
      server.maxConnections = Math.max(1, limit - kept);
      server.on('drop', (data) => this.rare('descriptors', `refused a connection from ${plainAddress(data?.remoteAddress)}: ${server.maxConnections} are open, as many as the limit of ${limit} open files leaves beside the games (raise LimitNOFILE= or lower --max-connections)`));
    }
    // A failed accept(2) is reported here; the server itself goes on.
    server.on('error', (error) => this.failed('accept', error));
  }

  admit(socket) {
    const address = plainAddress(socket.remoteAddress);
    // Idle (nothing sent, headers never finished, a kept-alive connection
    // with no next request): closed. An upgraded socket clears this.
    socket.setTimeout(this.options.idleMs, () => socket.destroy());
    if (this.trusted.has(address)) return;
    const held = (this.perAddress.get(address) || 0) + 1;
    if (held > this.options.maxPerAddress) {
      this.rare(`cap ${address}`, `refused a connection from ${address}: it holds ${this.options.maxPerAddress} already (--max-per-address)`);
      socket.destroy();
      return;
    }
    this.perAddress.set(address, held);
    socket.once('close', () => {
      const left = this.perAddress.get(address) - 1;
      if (left > 0) this.perAddress.set(address, left);
      else this.perAddress.delete(address);
    });
  }

  // The socket has become a WebSocket: from now on its liveness is watched
  // by pings, not by the HTTP idle bound.
  upgraded(socket) {
    socket.setTimeout(0);
  }

  // Whether a request came through a trusted proxy.
  isProxied(request) {
    return this.trusted.has(plainAddress(request.socket.remoteAddress));
  }

  // The client's address of a request: through a trusted proxy, the address
  // the proxy saw.
  clientAddress(request) {
    const address = plainAddress(request.socket.remoteAddress);
    if (!this.trusted.has(address)) return address;
    const forwarded = request.headers['x-forwarded-for'];
    if (typeof forwarded !== 'string' || forwarded.trim() === '') return address;
    const parts = forwarded.split(',');
    return plainAddress(parts[parts.length - 1].trim());
  }

  // Logs a failure once in a while; true when it was running out of
  // descriptors.
  failed(what, error) {
    if (isOutOfDescriptors(error)) {
      this.rare('descriptors', `out of file descriptors (${error.code}) at ${what}: new connections and games are refused until some close; raise the limit (LimitNOFILE=) or lower --max-connections`);
      return true;
    }
    this.rare(`error ${what}`, `${what} failed: ${error.message}`);
    return false;
  }
}

module.exports = { ConnectionBounds, isOutOfDescriptors, plainAddress, rareLog };
