// The players a gateway lets in when its games are in the game database
// (serve --store=URI): the same links and sessions as players.json holds, by
// their hashes, kept in the database's mossglen_web_players and
// mossglen_web_sessions, so that a link works on every gateway of that
// database, once, and a player removed on one is gone on all.
//
// The gateway reaches the database through the game's own libpq command,
// mossglen-host-players, run for each lookup with the store and the hashes
// as its arguments (never a token, never text in SQL). Each change is one
// transaction there: that is the lock, so two pages using one link get one
// session between them. Every method answers a promise.
'use strict';

const { execFile } = require('node:child_process');
const { promisify } = require('node:util');

const { hashToken, isToken, nameRefusal, newToken } = require('./players');

const run = promisify(execFile);

class DatabasePlayers {
  // store: the libpq connection string or URI; command: mossglen-host-players.
  constructor(store, command) {
    this.store = store;
    this.command = command;
    this.file = `the game database (${store})`;
  }

  // The command's output; its refusal becomes the error.
  async ask(...words) {
    try {
      const { stdout } = await run(this.command, [`--store=${this.store}`, ...words], { encoding: 'utf8' });
      return stdout;
    } catch (error) {
      const said = (error.stderr || '').trim().replace(/^mossglen-host-players: /, '');
      throw new Error(said || `${this.command} could not be run: ${error.message}`);
    }
  }

  // Adds a player and returns its link's token, shown once. The admin may
  // add a name the database holds already (an SSH player's, say: the same
  // character); a sign-up (`newName`) may not.
  async add(name, { newName = false } = {}) {
    const refusal = nameRefusal(name);
    if (refusal) throw new Error(refusal);
    const token = newToken();
    await this.ask(newName ? 'web-sign-up' : 'web-add', name, hashToken(token));
    return token;
  }

  // A new link for a player, returned once; the old link stops working.
  async newLink(name) {
    const token = newToken();
    await this.ask('web-new-link', name, hashToken(token));
    return token;
  }

  // Uses up a link: { name, session } with the player's new session token,
  // or null for a token that is no link (wrong, used, or replaced).
  async useLink(token) {
    if (!isToken(token)) return null;
    const session = newToken();
    const name = (await this.ask('web-use-link', hashToken(token), hashToken(session))).trim();
    return name ? { name, session } : null;
  }

  async remove(name) {
    try {
      await this.ask('web-remove', name);
      return true;
    } catch (error) {
      if (/^there is no player named /.test(error.message)) return false;
      throw error;
    }
  }

  async names() {
    return (await this.ask('web-list')).split('\n').filter(Boolean).map((line) => line.split('\t')[0]);
  }

  // The name of the player whose session this token is, or null.
  async nameOf(token) {
    if (!isToken(token)) return null;
    return (await this.ask('web-find', hashToken(token))).trim() || null;
  }

  // Every player's name now, for the gateway's check of removed players.
  async currentNames() {
    return new Set(await this.names());
  }
}

module.exports = { DatabasePlayers };
