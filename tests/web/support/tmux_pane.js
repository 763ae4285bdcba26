// A program in a detached 80 x 25 tmux session on a private server, to play
// the same keys as in the browser and read the same screen back.
'use strict';

const { execFileSync } = require('node:child_process');
const crypto = require('node:crypto');

const { parseColouredCapture, rowsText } = require('./pane_cells');
const { waitUntil } = require('./waiting');

class TmuxPane {
  // `command` is a shell command line; the pane stays after it ends.
  constructor(folder, command) {
    this.socket = `mossglen-web-test-${process.pid}-${crypto.randomBytes(4).toString('hex')}`;
    this.tmux('set-option', '-g', 'default-terminal', 'tmux-256color', ';', 'new-session', '-d', '-x', '80', '-y', '25',
      '-s', 'game', '-c', folder, `${command}; exec sleep 600`);
  }

  tmux(...args) {
    return execFileSync('tmux', ['-f', '/dev/null', '-L', this.socket, ...args], { encoding: 'utf8' });
  }

  // Types the text as it stands, one key per character.
  type(text) {
    this.tmux('send-keys', '-t', 'game', '-l', text);
  }

  // Presses a key by its tmux name ("Enter", "Escape").
  press(key) {
    this.tmux('send-keys', '-t', 'game', key);
  }

  cells() {
    return parseColouredCapture(this.tmux('capture-pane', '-p', '-e', '-N', '-t', 'game'));
  }

  rows() {
    return rowsText(this.cells());
  }

  waitFor(text, limit) {
    return waitUntil(() => this.rows().some((row) => row.includes(text)), limit, () => `tmux never showed ${JSON.stringify(text)}:\n${this.rows().join('\n')}`);
  }

  // Stops the private server and the program in it.
  close() {
    try {
      this.tmux('kill-server');
    } catch {
      // Already gone.
    }
  }
}

module.exports = { TmuxPane };
