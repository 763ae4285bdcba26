// The players a gateway lets in, kept in players.json in the gateway's state
// folder, and each player's own game folder beside it.
//
// A player has a link and sessions, each a secret token. The link is good
// for one exchange: the page posts it, and it becomes a new session, the
// player's cookie; the link then stops working, so one found later in a
// browser's history lets nobody in. The admin can print a new link at any
// time; the old one stops, the sessions stay. A player added before links
// were used up keeps one `tokenHash`, good as a link and as a session, until
// their next new link.
//
// Only hashes are stored: a token is 32 random bytes, so a plain SHA-256 of
// it cannot be turned back into the token, and a copy of the file lets
// nobody in. The file is read again at every lookup, so a player added or
// removed by the admin command counts at once, without a restart. A read
// that fails for want of file descriptors answers from the last good read.
'use strict';

const { spawnSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');

// The players' one name rule is host/mossglen-check-name, which the SSH host
// runs too; an installed gateway has its copy beside this file.
const NAME_CHECK = [path.join(__dirname, 'mossglen-check-name'), path.join(__dirname, '..', '..', 'host', 'mossglen-check-name')]
  .find((file) => fs.existsSync(file));

// Why `name` cannot be a player's name, or null when it can.
function nameRefusal(name) {
  if (!NAME_CHECK) throw new Error('mossglen-check-name, the check of a player\'s name, is missing beside the gateway');
  // A NUL cannot reach a program's argument: such a name is checked as the
  // empty one, which is refused.
  const text = String(name).includes('\0') ? '' : String(name);
  const run = spawnSync('/bin/sh', [NAME_CHECK, text], { encoding: 'utf8' });
  if (run.status === 0) return null;
  return run.stdout.trim() || `cannot check the player's name with ${NAME_CHECK}`;
}

const TOKEN_PATTERN = /^[A-Za-z0-9_-]{43}$/;
// Sessions kept per player: the oldest goes when a new one comes.
const MAX_SESSIONS = 8;

function hashToken(token) {
  return crypto.createHash('sha256').update(token, 'utf8').digest('hex');
}

class Players {
  // fileName: the file in the state folder (spectators.json holds the
  // spectators' names and hashes in the same form).
  constructor(stateFolder, fileName = 'players.json') {
    this.stateFolder = stateFolder;
    this.file = path.join(stateFolder, fileName);
  }

  // The player's own game folder.
  folderOf(name) {
    return path.join(this.stateFolder, 'games', name);
  }

  read() {
    let text;
    try {
      text = fs.readFileSync(this.file, 'utf8');
    } catch (error) {
      if (error.code === 'ENOENT') return {};
      if ((error.code === 'EMFILE' || error.code === 'ENFILE') && this.lastRead) return this.lastRead;
      throw error;
    }
    const players = JSON.parse(text).players;
    this.lastRead = players && typeof players === 'object' ? players : {};
    return this.lastRead;
  }

  // Replaces the file as a whole: a crash mid-write leaves the old one.
  write(players) {
    fs.mkdirSync(this.stateFolder, { recursive: true, mode: 0o700 });
    const temporary = `${this.file}.${process.pid}.tmp`;
    const descriptor = fs.openSync(temporary, 'w', 0o600);
    try {
      fs.writeSync(descriptor, `${JSON.stringify({ players }, null, 2)}\n`);
      fs.fsyncSync(descriptor);
    } finally {
      fs.closeSync(descriptor);
    }
    fs.renameSync(temporary, this.file);
  }

  // Adds a player and returns its new token, which is shown once and never
  // stored. An existing name is refused: its link would stop working.
  add(name) {
    const refusal = nameRefusal(name);
    if (refusal) throw new Error(refusal);
    const players = this.read();
    if (Object.hasOwn(players, name)) throw new Error(`there is already a player named ${name}`);
    const token = newToken();
    players[name] = { linkHash: hashToken(token), sessionHashes: [], added: new Date().toISOString() };
    this.write(players);
    return token;
  }

  // A new link for a player, returned once; the old link stops working.
  newLink(name) {
    const players = this.read();
    if (!Object.hasOwn(players, name)) throw new Error(`there is no player named ${name}`);
    const player = players[name];
    const token = newToken();
    player.linkHash = hashToken(token);
    // A legacy token was a link too: it stops altogether.
    delete player.tokenHash;
    this.write(players);
    return token;
  }

  // Uses up a link: { name, session } with the player's new session token,
  // or null for a token that is no link (wrong, used, or replaced).
  useLink(token) {
    if (!isToken(token)) return null;
    const players = this.read();
    const name = findByHash(players, hashToken(token), linkOf);
    if (name === null) return null;
    const player = players[name];
    const session = newToken();
    player.sessionHashes = [...(player.sessionHashes || []), hashToken(session)].slice(-MAX_SESSIONS);
    // Used up. A legacy token stays good as a session: other browsers hold it.
    player.linkHash = null;
    this.write(players);
    return { name, session };
  }

  // Removes a player; its game folder is kept. False when there was none.
  remove(name) {
    const players = this.read();
    if (!Object.hasOwn(players, name)) return false;
    delete players[name];
    this.write(players);
    return true;
  }

  names() {
    return Object.keys(this.read()).sort();
  }

  // The name of the player whose session this token is, or null.
  nameOf(token) {
    if (!isToken(token)) return null;
    return findByHash(this.read(), hashToken(token), sessionsOf);
  }

  // The name of the player whose current link this token is, or null.
  nameOfLink(token) {
    if (!isToken(token)) return null;
    return findByHash(this.read(), hashToken(token), linkOf);
  }
}

function newToken() {
  return crypto.randomBytes(32).toString('base64url');
}

function isToken(token) {
  return typeof token === 'string' && TOKEN_PATTERN.test(token);
}

// A player's link hash as a list: none once used; a legacy token until then.
function linkOf(player) {
  const link = Object.hasOwn(player, 'linkHash') ? player.linkHash : player.tokenHash;
  return typeof link === 'string' ? [link] : [];
}

// A player's session hashes, the legacy token among them.
function sessionsOf(player) {
  const sessions = Array.isArray(player.sessionHashes) ? player.sessionHashes : [];
  return player.tokenHash === undefined ? sessions : [player.tokenHash, ...sessions];
}

// The player one of whose `hashesOf(player)` is `hash`, compared in constant
// time, or null.
function findByHash(players, hash, hashesOf) {
  const wanted = Buffer.from(hash, 'hex');
  for (const [name, player] of Object.entries(players)) {
    for (const each of hashesOf(player)) {
      const stored = Buffer.from(String(each), 'hex');
      if (stored.length === wanted.length && crypto.timingSafeEqual(stored, wanted)) return name;
    }
  }
  return null;
}

module.exports = { Players, hashToken, MAX_SESSIONS, nameRefusal };
