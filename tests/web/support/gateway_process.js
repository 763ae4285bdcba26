// A gateway for one test: its own state folder, the real program started as
// a child process on a free port of 127.0.0.1, its players added with the
// admin command, and stopped by its pid. A test folder is removed at the end
// unless the test failed (MOSSGLEN_KEEP_TEST_FOLDERS keeps it anyway).
'use strict';

const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { waitUntil } = require('./waiting');

const GATEWAY = path.resolve(__dirname, '..', '..', '..', 'web', 'bin', 'mossglen-web');

// The game program from the build (MOSSGLEN_BINARY).
function gameBinary() {
  const binary = process.env.MOSSGLEN_BINARY;
  if (!binary || !fs.existsSync(binary)) throw new Error('MOSSGLEN_BINARY does not name the built game');
  return binary;
}

function temporaryFolder(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// A shell script in `folder` that runs `command` with the script's arguments.
function writeScript(folder, name, lines) {
  const file = path.join(folder, name);
  fs.writeFileSync(file, `#!/bin/sh\n${lines.join('\n')}\n`, { mode: 0o755 });
  return file;
}

// libfaketime, from Debian's faketime package.
function faketimeLibrary() {
  for (const architecture of fs.readdirSync('/usr/lib')) {
    const library = path.join('/usr/lib', architecture, 'faketime', 'libfaketime.so.1');
    if (fs.existsSync(library)) return library;
  }
  throw new Error('libfaketime is not installed (the faketime package)');
}

// The game with its clock of the day stopped at noon, so that two runs with
// the same keys draw the same screens (the game's random numbers follow that
// clock). The monotonic clock runs on, so that the game's timed pauses end.
// The sanitizers' runtime wants to be the first library unless told not to
// mind the preloaded one.
function frozenClockGame(folder) {
  return writeScript(folder, 'frozen-clock-game', [
    'ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}; export ASAN_OPTIONS',
    `LD_PRELOAD='${faketimeLibrary()}' FAKETIME='2026-12-24 12:00:00' FAKETIME_DONT_FAKE_MONOTONIC=1; export LD_PRELOAD FAKETIME FAKETIME_DONT_FAKE_MONOTONIC`,
    `exec '${gameBinary()}' "$@"`,
  ]);
}

class GatewayProcess {
  // options: extra command-line options of `serve`, such as --game=...;
  // nofile: a limit of open files for the gateway.
  static async start(options = [], { nofile } = {}) {
    const gateway = new GatewayProcess();
    gateway.folder = temporaryFolder('mossglen-web-test-');
    gateway.state = path.join(gateway.folder, 'state');
    const hasGame = options.some((option) => option.startsWith('--game='));
    const args = ['serve', `--state=${gateway.state}`, '--port=0', ...(hasGame ? [] : [`--game=${gameBinary()}`]), ...options];
    gateway.child = nofile
      ? spawn('sh', ['-c', `ulimit -n ${nofile} && exec "$@"`, 'sh', process.execPath, GATEWAY, ...args], { stdio: ['ignore', 'pipe', 'pipe'] })
      : spawn(process.execPath, [GATEWAY, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
    gateway.pid = gateway.child.pid;
    gateway.output = '';
    gateway.child.stdout.on('data', (chunk) => { gateway.output += chunk; });
    gateway.child.stderr.on('data', (chunk) => { gateway.output += chunk; });
    gateway.exited = new Promise((resolve) => gateway.child.on('exit', (code, signal) => resolve({ code, signal })));
    await waitUntil(() => /listening on 127\.0\.0\.1:(\d+)/.test(gateway.output) || gateway.child.exitCode !== null,
      10000, () => `the gateway did not start:\n${gateway.output}`);
    const match = /listening on 127\.0\.0\.1:(\d+)/.exec(gateway.output);
    if (!match) throw new Error(`the gateway did not start:\n${gateway.output}`);
    gateway.port = Number(match[1]);
    gateway.origin = `http://127.0.0.1:${gateway.port}`;
    return gateway;
  }

  // Runs an admin command of the gateway on its state folder.
  admin(...args) {
    return execFileSync(process.execPath, [GATEWAY, ...args, `--state=${this.state}`, `--url=${this.origin}`], { encoding: 'utf8' });
  }

  // Uses up a link's token as a page would: the session token it became.
  useLink(linkToken) {
    const used = execFileSync(process.execPath, [GATEWAY, 'use-link', `--state=${this.state}`], { encoding: 'utf8', input: linkToken });
    return used.trim().split(' ')[1];
  }

  // Adds a player with the admin command: a session token for a cookie
  // (made from the first link) and a link not used yet.
  addPlayer(name) {
    const first = this.admin('add-player', name).trim();
    const token = this.useLink(first.slice(first.indexOf('#') + 1));
    const link = this.admin('new-link', name).trim();
    return { name, link, linkToken: link.slice(link.indexOf('#') + 1), token };
  }

  folderOf(name) {
    return path.join(this.state, 'games', name);
  }

  // The pids of the games the gateway has started and that are still there.
  gamePids() {
    const pids = [];
    for (const entry of fs.readdirSync('/proc')) {
      if (!/^[0-9]+$/.test(entry)) continue;
      try {
        const games = path.join(this.state, 'games');
        const commandLine = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8');
        const state = fs.readFileSync(`/proc/${entry}/stat`, 'utf8').split(') ')[1].split(' ')[0];
        const inGames = commandLine.includes(`--folder=${games}/`) || fs.readlinkSync(`/proc/${entry}/cwd`).startsWith(`${games}/`);
        if (inGames && state !== 'Z') pids.push(Number(entry));
      } catch {
        // Gone while looked at.
      }
    }
    return pids;
  }

  // Stops the gateway by its pid (SIGTERM) and waits for it; SIGKILL when it
  // does not end in time. Its exit and what it printed.
  async stop(limit = 15000) {
    if (this.child.exitCode === null && this.child.signalCode === null) process.kill(this.pid, 'SIGTERM');
    const timer = setTimeout(() => { try { process.kill(this.pid, 'SIGKILL'); } catch { /* gone */ } }, limit);
    const exit = await this.exited;
    clearTimeout(timer);
    for (const pid of this.gamePids()) {
      try { process.kill(pid, 'SIGKILL'); } catch { /* gone */ }
    }
    return exit;
  }

  // Removes the test folder unless the test failed.
  cleanUp(failed) {
    if (failed || process.env.MOSSGLEN_KEEP_TEST_FOLDERS) {
      process.stderr.write(`kept the test folder ${this.folder}; the gateway printed:\n${this.output}\n`);
      return;
    }
    fs.rmSync(this.folder, { recursive: true, force: true });
  }
}

// Runs body(gateway) on a gateway started with `options`, then stops it;
// its folder is kept when the body failed.
async function withGateway(options, body, limits) {
  const gateway = await GatewayProcess.start(options, limits);
  let failed = true;
  try {
    await body(gateway);
    failed = false;
  } finally {
    await gateway.stop();
    gateway.cleanUp(failed);
  }
}

module.exports = { GatewayProcess, withGateway, gameBinary, frozenClockGame, temporaryFolder, writeScript };
