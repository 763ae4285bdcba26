// The players a gateway lets in when its games are in the game database
// (serve --store=URI): the same names and token hashes as players.json holds,
// kept in the database's mossglen_web_players, so that a link works on every
// gateway of that database and a player removed on one is gone on all.
//
// The gateway reaches the database through the game's own libpq command,
// mossglen-host-players, run for each lookup with the store and the token's
// hash as its arguments (never the token, never text in SQL).
'use strict';

const { execFile, execFileSync } = require('node:child_process');
const crypto = require('node:crypto');
const { promisify } = require('node:util');

const { hashToken, nameRefusal, TOKEN_PATTERN } = require('./players');

const run = promisify(execFile);

class DatabasePlayers {
  // store: the libpq connection string or URI; command: mossglen-host-players.
  constructor(store, command) {
    this.store = store;
    this.command = command;
    this.file = `the game database (${store})`;
  }

  args(...words) {
    return [`--store=${this.store}`, ...words];
  }

  // For the admin commands: the command's refusal becomes the error.
  runNow(...words) {
    try {
      return execFileSync(this.command, this.args(...words), { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
    } catch (error) {
      const said = (error.stderr || '').trim().replace(/^mossglen-host-players: /, '');
      throw new Error(said || `${this.command} could not be run: ${error.message}`);
    }
  }

  add(name) {
    const refusal = nameRefusal(name);
    if (refusal) throw new Error(refusal);
    const token = crypto.randomBytes(32).toString('base64url');
    this.runNow('web-add', name, hashToken(token));
    return token;
  }

  remove(name) {
    try {
      this.runNow('web-remove', name);
      return true;
    } catch (error) {
      if (/^there is no player named /.test(error.message)) return false;
      throw error;
    }
  }

  names() {
    return this.runNow('web-list').split('\n').filter(Boolean).map((line) => line.split('\t')[0]);
  }

  // The name of the player holding this token, or null.
  async nameOf(token) {
    if (typeof token !== 'string' || !TOKEN_PATTERN.test(token)) return null;
    const { stdout } = await run(this.command, this.args('web-find', hashToken(token)), { encoding: 'utf8' });
    return stdout.trim() || null;
  }

  // Every player's name now, for the gateway's check of removed players.
  async currentNames() {
    const { stdout } = await run(this.command, this.args('web-list'), { encoding: 'utf8' });
    return new Set(stdout.split('\n').filter(Boolean).map((line) => line.split('\t')[0]));
  }
}

module.exports = { DatabasePlayers };
