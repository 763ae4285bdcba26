// The players a gateway lets in: a name and the hash of its secret token,
// kept in players.json in the gateway's state folder, and each player's own
// game folder beside it.
//
// Only hashes are stored: a token is 32 random bytes, so a plain SHA-256 of
// it cannot be turned back into the token, and a copy of the file lets
// nobody in. The file is read again at every lookup, so a player added or
// removed by the admin command counts at once, without a restart.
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

function hashToken(token) {
  return crypto.createHash('sha256').update(token, 'utf8').digest('hex');
}

class Players {
  constructor(stateFolder) {
    this.stateFolder = stateFolder;
    this.file = path.join(stateFolder, 'players.json');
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
      throw error;
    }
    const players = JSON.parse(text).players;
    return players && typeof players === 'object' ? players : {};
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
    const token = crypto.randomBytes(32).toString('base64url');
    players[name] = { tokenHash: hashToken(token), added: new Date().toISOString() };
    this.write(players);
    return token;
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

  // The name of the player holding this token, or null.
  nameOf(token) {
    if (typeof token !== 'string' || !TOKEN_PATTERN.test(token)) return null;
    const wanted = Buffer.from(hashToken(token), 'hex');
    for (const [name, player] of Object.entries(this.read())) {
      const stored = Buffer.from(String(player.tokenHash), 'hex');
      if (stored.length === wanted.length && crypto.timingSafeEqual(stored, wanted)) return name;
    }
    return null;
  }
}

module.exports = { Players, hashToken };
