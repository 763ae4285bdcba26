// One game for one WebSocket: the game in its own pseudo-terminal of exactly
// 80 x 25, its output sent as binary frames, the page's key bytes written to
// it, and nothing else.
//
// Flow control: the page tells how many output bytes it has drawn (a text
// frame holding a decimal count); while more than `highWater` bytes are sent
// and not yet drawn the gateway stops reading the pty, so a slow page holds
// the game back instead of filling the gateway's memory, and it reads again
// below `lowWater`. Output still held by the socket counts as not drawn.
//
// Keys the other way: node-pty queues what the pty does not take yet, without
// bound, so a page sending keys faster than the game reads them would fill
// the gateway's memory. Keys more than `MAX_KEYS_AHEAD` bytes (or
// `MAX_WRITES_AHEAD` messages) ahead of the game end the connection.
//
// The end: when the socket closes the game's process group gets SIGHUP, as a
// terminal's hang-up; a game still there after `hangUpGrace` ms gets SIGTERM,
// and SIGKILL after as long again, so that no process outlives its player.
// A game held back is let go at the hang-up, its output dropped: one blocked
// writing to a full pty would see no signal until its write ends.
//
// The first frame to the page is a text frame, { "maxMessageBytes": N }: the
// page sends a long paste in pieces of at most that.
'use strict';

const { requirePackage } = require('./packages');
const pty = requirePackage('node-pty');
const NODE_PTY_VERSION = requirePackage('node-pty/package.json').version;
const { REFUSALS } = require('./refusals');

const COLUMNS = 80;
const ROWS = 25;
const ACKNOWLEDGEMENT = /^[0-9]{1,9}$/;
const MAX_KEYS_AHEAD = 64 * 1024;
const MAX_WRITES_AHEAD = 256;

// node-pty offers no public count of what it still has to write, so the key
// limit reads its write queue, `_writeStream._writeQueue` (node-pty 1.1.0, as
// web/package-lock.json pins it). A node-pty without it would turn the limit
// off unseen: writeQueueOf throws instead, and checkWriteQueue, run when the
// gateway starts, stops it with that message.
function writeQueueOf(terminal) {
  const queue = terminal._writeStream?._writeQueue;
  if (!Array.isArray(queue)) {
    throw new Error(
      `node-pty ${NODE_PTY_VERSION} has no write queue at _writeStream._writeQueue, which the key limit reads; ` +
        'install the node-pty that web/package-lock.json pins (scripts/install-web-deps.sh)',
    );
  }
  return queue;
}

// Looks for the write queue on a pty of a program that ends at once.
function checkWriteQueue() {
  const probe = pty.spawn('/bin/true', [], { cols: COLUMNS, rows: ROWS, encoding: null });
  writeQueueOf(probe);
}

class GameSession {
  // launch: { file, args, cwd, env } of the game; limits: { highWater,
  // lowWater, hangUpGrace }; onEnd(session, { exitCode, signal }) once the
  // game has exited.
  constructor(socket, launch, limits, onEnd) {
    this.socket = socket;
    this.limits = limits;
    this.onEnd = onEnd;
    this.sent = 0;
    this.drawn = 0;
    this.paused = false;
    this.exited = false;
    this.hungUp = false;
    this.signalTimers = [];
    this.game = pty.spawn(launch.file, launch.args, {
      name: 'xterm-256color',
      cols: COLUMNS,
      rows: ROWS,
      cwd: launch.cwd,
      env: launch.env,
      encoding: null,
    });
    this.pid = this.game.pid;
    this.exitPromise = new Promise((resolve) => {
      this.game.onExit(({ exitCode, signal }) => {
        this.exited = true;
        this.signalTimers.forEach(clearTimeout);
        // Output the game wrote just before it ended can still be on its
        // way from the pty: give it a moment before the socket closes.
        setTimeout(() => {
          this.close(REFUSALS.gameEnded);
          this.onEnd(this, { exitCode, signal });
          resolve({ exitCode, signal });
        }, 50);
      });
    });
    this.game.onData((bytes) => this.sendOutput(bytes));
    socket.send(JSON.stringify({ maxMessageBytes: limits.maxMessageBytes }));
    socket.on('message', (data, isBinary) => this.receive(data, isBinary));
    socket.on('close', () => this.hangUp());
    socket.on('error', () => this.hangUp());
  }

  sendOutput(bytes) {
    if (this.socket.readyState !== this.socket.OPEN) return;
    this.socket.send(bytes, { binary: true });
    this.sent += bytes.length;
    if (!this.paused && this.behind() > this.limits.highWater) {
      this.paused = true;
      this.game.pause();
    }
  }

  receive(data, isBinary) {
    if (isBinary) {
      if (this.exited) return;
      if (this.keysAhead() + data.length > MAX_KEYS_AHEAD) {
        this.close(REFUSALS.keysAhead);
        return;
      }
      this.game.write(Buffer.from(data));
      return;
    }
    const text = data.toString('utf8');
    if (!ACKNOWLEDGEMENT.test(text)) {
      this.close(REFUSALS.keysOnly);
      return;
    }
    this.drawn += Number(text);
    if (this.drawn > this.sent) {
      this.close(REFUSALS.badAcknowledgement);
      return;
    }
    if (this.paused && this.behind() <= this.limits.lowWater) {
      this.paused = false;
      this.game.resume();
    }
  }

  // Output bytes the page has not drawn, by its count, or not even been sent
  // yet, held by the socket: a count the page makes up cannot fill the
  // gateway's memory.
  behind() {
    return Math.max(this.sent - this.drawn, this.socket.bufferedAmount);
  }

  // The key bytes written and not yet taken by the pty: node-pty's write
  // queue, one entry a write.
  keysAhead() {
    const queue = writeQueueOf(this.game);
    if (queue.length >= MAX_WRITES_AHEAD) return Infinity;
    return queue.reduce((bytes, task) => bytes + task.buffer.length - task.offset, 0);
  }

  close(refusal) {
    const state = this.socket.readyState;
    if (state === this.socket.OPEN || state === this.socket.CONNECTING) this.socket.close(refusal.code, refusal.text);
  }

  // The player is gone: hang up on the game, then insist.
  hangUp() {
    if (this.exited || this.signalTimers.length > 0) return;
    this.hungUp = true;
    if (this.paused) {
      this.paused = false;
      this.game.resume();
    }
    this.signal('SIGHUP');
    const grace = this.limits.hangUpGrace;
    this.signalTimers.push(setTimeout(() => this.signal('SIGTERM'), grace));
    this.signalTimers.push(setTimeout(() => this.signal('SIGKILL'), 2 * grace));
  }

  // To the whole process group: the game leads its own session on the pty.
  signal(name) {
    if (this.exited) return;
    try {
      process.kill(-this.pid, name);
    } catch (error) {
      if (error.code !== 'ESRCH') throw error;
    }
  }

  // Tells the page why, hangs up and resolves once the game has exited.
  end(refusal = REFUSALS.stopping) {
    this.close(refusal);
    this.hangUp();
    return this.exitPromise;
  }
}

module.exports = { GameSession, COLUMNS, ROWS, MAX_KEYS_AHEAD, writeQueueOf, checkWriteQueue };
