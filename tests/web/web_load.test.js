// A bounded load on loopback: 100 players at once, each through its own
// WebSocket client (no browser), each creating a character and then
// pressing keys for MOSSGLEN_WEB_LOAD_SECONDS (5 by default; 30 for the full
// figure). Key-to-screen is the time from a key's frame leaving the client
// to the first frame of the screen it brings. The same keys are played on
// as many games in ptys of this process with no gateway in between: the
// local figure. The figures (latency percentiles, memory of the gateway and
// of each game) are printed and kept as an artifact; the test fails on any
// failure: a connection refused or dropped, a screen that did not come.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { performance } = require('node:perf_hooks');
const { test } = require('node:test');

const { requirePackage } = require('../../web/lib/packages');
const pty = requirePackage('node-pty');

const { Players } = require('../../web/lib/players');
const { gameEnvironment } = require('../../web/lib/game_launch');
const { artifactPath } = require('./support/artifacts');
const { GatewayProcess, gameBinary, temporaryFolder } = require('./support/gateway_process');
const { sleep } = require('./support/waiting');
const { WsPlayer } = require('./support/ws_player');

const PLAYERS = Number(process.env.MOSSGLEN_WEB_LOAD_PLAYERS || 100);
const SECONDS = Number(process.env.MOSSGLEN_WEB_LOAD_SECONDS || 5);
const KEY_WAIT_MS = 5000;
const THINK_MS = 50;

// From a new game to the town square: each key and what its screen shows.
const CREATION = [
  [null, 'Press a key, bub'],
  ['y', "What's your name bub?"],
  ['Loader\r', 'Are you sure?'],
  ['y', 'Your sex is'],
  ['m', 'Ya want these?'],
  ['y', 'MORE'],
  [' ', "Loader's Stats"],
  [' ', 'Your choice, Loader?'],
];
// Then, over and over: the stats screen and back to the square.
const ROUND = [['v', "Loader's Stats"], [' ', 'Your choice, Loader?']];

// One player's keys and screens over a transport { send(text), onData(cb) },
// made before the game's first output can come.
class Pacer {
  constructor(transport) {
    this.transport = transport;
    this.text = '';
    this.waiters = [];
    transport.onData((bytes) => {
      const now = performance.now();
      this.text += bytes.toString('latin1');
      for (const waiter of this.waiters) waiter(now);
    });
  }

  // Sends `key` and resolves with the time to the first frame after it,
  // once the screen shows `shows`.
  press(key, shows) {
    return new Promise((resolve, reject) => {
      // The first screen may have come before the wait began.
      const from = key === null ? 0 : this.text.length;
      let firstFrame = null;
      const sentAt = performance.now();
      const timer = setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w !== waiter);
        reject(new Error(`no ${JSON.stringify(shows)} within ${KEY_WAIT_MS} ms of ${JSON.stringify(key)}; got ${JSON.stringify(this.text.slice(-200))}`));
      }, KEY_WAIT_MS);
      const waiter = (now) => {
        if (firstFrame === null) firstFrame = now;
        if (!this.text.includes(shows, Math.max(0, from - shows.length))) return;
        clearTimeout(timer);
        this.waiters = this.waiters.filter((w) => w !== waiter);
        resolve(firstFrame - sentAt);
      };
      this.waiters.push(waiter);
      if (key !== null) this.transport.send(key);
      else waiter(performance.now());
    });
  }
}

async function play(pacer, latencies, progress) {
  for (const [key, shows] of CREATION) await pacer.press(key, shows);
  progress.created += 1;
  const until = performance.now() + SECONDS * 1000;
  let keys = 0;
  while (performance.now() < until) {
    for (const [key, shows] of ROUND) {
      latencies.push(await pacer.press(key, shows));
      keys += 1;
      await sleep(THINK_MS);
    }
  }
  return keys;
}

function percentile(sorted, fraction) {
  return sorted[Math.min(sorted.length - 1, Math.ceil(fraction * sorted.length) - 1)];
}

// Resident and proportional memory of a process, in kB.
function memory(pid) {
  try {
    const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(rollup)[1]);
    return { rss: field('Rss'), pss: field('Pss') };
  } catch {
    return null;
  }
}

const mean = (values) => values.reduce((a, b) => a + b, 0) / values.length;

// Runs PLAYERS players through `connect(i)` (a transport) at once, sampling
// memory halfway through; the figures.
async function run(connect, pidsNow) {
  const latencies = [];
  const failures = [];
  const transports = [];
  for (let i = 0; i < PLAYERS; i += 1) transports.push(await connect(i));
  const progress = { created: 0 };
  const started = transports.map((transport) => play(transport.pacer, latencies, progress).catch((error) => {
    failures.push(error.message);
    return 0;
  }));
  // Memory halfway through the keys, every game in play.
  while (progress.created + failures.length < PLAYERS) await sleep(50);
  await sleep((SECONDS * 1000) / 2);
  const sample = { pids: pidsNow().length, games: pidsNow().map(memory).filter(Boolean) };
  const keys = (await Promise.all(started)).reduce((a, b) => a + b, 0);
  const sorted = latencies.slice().sort((a, b) => a - b);
  return {
    transports,
    failures,
    keys,
    p50: percentile(sorted, 0.5),
    p90: percentile(sorted, 0.9),
    p99: percentile(sorted, 0.99),
    max: sorted[sorted.length - 1],
    games: sample.pids,
    gameRss: mean(sample.games.map((m) => m.rss)),
    gamePss: mean(sample.games.map((m) => m.pss)),
  };
}

const ms = (value) => (value === undefined ? 'none' : `${value.toFixed(2)} ms`);

test(`${PLAYERS} players at once for ${SECONDS} s: no failure; key-to-screen and memory`, { timeout: (SECONDS + 120) * 1000 }, async (t) => {
  const scratch = temporaryFolder('mossglen-web-load-');
  const lines = [`${PLAYERS} players, ${SECONDS} s of keys each after the creation, ${THINK_MS} ms between a screen and the next key`];
  let failed = true;
  try {
    // The local figure: the games in ptys of this process.
    const local = [];
    const localFigures = await run((i) => {
      const folder = path.join(scratch, 'local', `player${i}`);
      const game = pty.spawn(gameBinary(), [`--folder=${folder}`], { name: 'xterm-256color', cols: 80, rows: 25, cwd: '/', env: gameEnvironment(folder), encoding: null });
      local.push(game);
      return { pacer: new Pacer({ send: (text) => game.write(text), onData: (callback) => game.onData(callback) }) };
    }, () => local.map((game) => game.pid));
    for (const game of local) game.kill('SIGHUP');
    lines.push(`local (pty, no gateway): ${localFigures.keys} keys, p50 ${ms(localFigures.p50)}, p90 ${ms(localFigures.p90)}, p99 ${ms(localFigures.p99)}, max ${ms(localFigures.max)}, failures ${localFigures.failures.length}`);

    // Through the gateway.
    // All the players come from 127.0.0.1.
    const gateway = await GatewayProcess.start([`--max-per-address=${2 * PLAYERS}`]);
    try {
      const players = new Players(gateway.state);
      const tokens = Array.from({ length: PLAYERS }, (_, i) => players.useLink(players.add(`player${i}`)).session);
      const gatewayBefore = memory(gateway.pid);
      let gatewayPeak = gatewayBefore;
      const sampler = setInterval(() => {
        const now = memory(gateway.pid);
        if (now && now.rss > gatewayPeak.rss) gatewayPeak = now;
      }, 250);
      const figures = await run(async (i) => {
        const client = new WsPlayer(gateway, { token: tokens[i] });
        const pacer = new Pacer({ send: (text) => client.keys(text), onData: (callback) => client.listeners.add(callback) });
        await client.opened;
        return { pacer, client };
      }, () => gateway.gamePids());
      clearInterval(sampler);
      const closes = [];
      for (const { client } of figures.transports) {
        if (client.socket.readyState !== 1) figures.failures.push('a connection closed during the run');
        client.close();
        closes.push(client.ended);
      }
      await Promise.all(closes);
      lines.push(`gateway (WebSocket on loopback): ${figures.keys} keys, p50 ${ms(figures.p50)}, p90 ${ms(figures.p90)}, p99 ${ms(figures.p99)}, max ${ms(figures.max)}, failures ${figures.failures.length}`);
      lines.push(`p90 through the gateway less the local p90: ${ms(figures.p90 - localFigures.p90)}`);
      lines.push(`gateway memory: ${gatewayBefore.rss} kB RSS before, ${gatewayPeak.rss} kB at most with ${figures.games} games (PSS ${gatewayPeak.pss} kB)`);
      lines.push(`per game (mean of ${figures.games}): ${Math.round(figures.gameRss)} kB RSS, ${Math.round(figures.gamePss)} kB PSS`);
      for (const failure of [...new Set([...localFigures.failures, ...figures.failures])].slice(0, 5)) lines.push(`failure: ${failure}`);
      for (const line of lines) t.diagnostic(line);
      fs.writeFileSync(artifactPath('web-load.txt'), `${lines.join('\n')}\n`);
      assert.deepEqual([...localFigures.failures, ...figures.failures], []);
      assert.equal(figures.games, PLAYERS);
      assert.ok(figures.keys >= PLAYERS * 2, `only ${figures.keys} keys were pressed`);
      failed = false;
    } finally {
      const exit = await gateway.stop();
      gateway.cleanUp(failed);
      assert.deepEqual(exit, { code: 0, signal: null });
    }
  } finally {
    if (!failed) fs.rmSync(scratch, { recursive: true, force: true });
  }
});
