// Connections that would hold the gateway's descriptors or a player's game
// for good: idle or half-finished HTTP connections, many from one client,
// descriptors running out, a page whose connection died without a word, a
// game held back for a page that went away. Every bound here is small; the
// defaults are the real ones.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const net = require('node:net');
const { test } = require('node:test');

const { FrozenProxy } = require('./support/frozen_proxy');
const { withGateway } = require('./support/gateway_process');
const { sleep, waitUntil } = require('./support/waiting');
const { WsPlayer } = require('./support/ws_player');

// A raw TCP connection to the gateway; `closed` resolves with the ms it
// stayed open and the first line of any answer.
function rawConnection(port, { localAddress } = {}) {
  const started = Date.now();
  const socket = net.connect({ port, host: '127.0.0.1', localAddress });
  let answer = '';
  socket.on('data', (chunk) => { answer += chunk; });
  socket.on('error', () => {});
  socket.ended = new Promise((resolve) => socket.on('close', () => resolve({ ms: Date.now() - started, answer: answer.split('\r\n')[0] })));
  socket.ready = new Promise((resolve) => socket.on('connect', resolve));
  return socket;
}

function alive(pid) {
  try {
    return !fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].startsWith('Z');
  } catch {
    return false;
  }
}

test('idle connections and unfinished headers are closed within the idle bound', (t) => withGateway(['--idle-seconds=1'], async (gateway) => {
  const cases = [
    ['nothing sent', () => {}],
    ['headers never finished', (socket) => socket.write('GET / HTTP/1.1\r\nHost: x\r\n')],
    ['idle after a whole request (kept alive)', (socket) => socket.write('GET / HTTP/1.1\r\nHost: x\r\n\r\n')],
    // A byte every 300 ms: the socket is never idle, the headers never end.
    ['headers sent a byte at a time', (socket) => {
      const timer = setInterval(() => socket.write('X'), 300);
      socket.write('GET / HTTP/1.1\r\nHost: x\r\nX-Slow: ');
      socket.on('close', () => clearInterval(timer));
    }],
  ];
  const results = await Promise.all(cases.map(async ([what, act]) => {
    const socket = rawConnection(gateway.port);
    await socket.ready;
    act(socket);
    const timer = setTimeout(() => socket.destroy(), 15000);
    const closed = await socket.ended;
    clearTimeout(timer);
    return { what, ...closed };
  }));
  for (const { what, ms, answer } of results) {
    t.diagnostic(`${what}: closed after ${ms} ms (${answer || 'no answer'})`);
    assert.ok(ms < 3500, `${what}: open for ${ms} ms with an idle bound of 1 s`);
  }
  // A page loads as before.
  assert.equal((await fetch(`${gateway.origin}/`)).status, 200);
}));

test('one client address holds at most --max-per-address connections; through a trusted proxy, as many games', (t) => withGateway(['--max-per-address=5', '--trusted-proxy=127.0.0.3'], async (gateway) => {
  const hog = Array.from({ length: 12 }, () => rawConnection(gateway.port));
  const proxied = Array.from({ length: 12 }, () => rawConnection(gateway.port, { localAddress: '127.0.0.3' }));
  await sleep(500);
  const open = (sockets) => sockets.filter((socket) => !socket.destroyed).length;
  t.diagnostic(`of 12 connections from one address ${open(hog)} stay open; of 12 from the trusted proxy ${open(proxied)}`);
  assert.equal(open(hog), 5);
  assert.equal(open(proxied), 12);
  // The next one from the same address is closed at once.
  const refused = await new WsPlayer(gateway, { token: gateway.addPlayer('hog').token }).ended;
  assert.equal(refused.code, 1006);
  assert.match(gateway.output, /refused a connection from 127\.0\.0\.1: it holds 5 already \(--max-per-address\)/);
  // A player from another address plays.
  const other = new WsPlayer(gateway, { token: gateway.addPlayer('other').token, localAddress: '127.0.0.2' });
  await other.waitForText('Press a key, bub');
  assert.match(gateway.output, /other from 127\.0\.0\.2: connected/);
  // Through the proxy, the log names the address the proxy saw, and the
  // cap counts the games of that address.
  const viaProxy = [];
  for (let i = 0; i < 5; i += 1) {
    viaProxy.push(new WsPlayer(gateway, { token: gateway.addPlayer(`proxied${i}`).token, localAddress: '127.0.0.3', headers: { 'X-Forwarded-For': '10.1.2.3, 198.51.100.7' } }));
    await viaProxy[i].waitForText('Press a key, bub');
  }
  assert.match(gateway.output, /proxied0 from 198\.51\.100\.7: connected/);
  const sixth = new WsPlayer(gateway, { token: gateway.addPlayer('proxied5').token, localAddress: '127.0.0.3', headers: { 'X-Forwarded-For': '198.51.100.7' } });
  assert.deepEqual(await sixth.ended, { code: 4429, reason: 'Too many games are open from your address. Close one and try again.' });
  const elsewhere = new WsPlayer(gateway, { token: gateway.addPlayer('proxied6').token, localAddress: '127.0.0.3', headers: { 'X-Forwarded-For': '198.51.100.8' } });
  await elsewhere.waitForText('Press a key, bub');
  [...hog, ...proxied].forEach((socket) => socket.destroy());
  [other, elsewhere, ...viaProxy].forEach((client) => client.close());
  await waitUntil(() => gateway.gamePids().length === 0, 5000);
}));

test('descriptors running out: connections are refused short of the limit, with a log line, and the gateway plays on once they close', (t) => withGateway(['--max-per-address=1000', '--max-connections=4'], async (gateway) => {
  const player = gateway.addPlayer('patient');
  const sockets = Array.from({ length: 120 }, () => rawConnection(gateway.port));
  await waitUntil(() => /refused a connection from 127\.0\.0\.1: \d+ are open, as many as the limit of 64 open files leaves/.test(gateway.output), 5000, () => `no log line:\n${gateway.output}`);
  t.diagnostic(gateway.output.split('\n').find((line) => line.includes('open files')));
  assert.doesNotMatch(gateway.output, /EMFILE/, 'the gateway itself never ran out');
  sockets.forEach((socket) => socket.destroy());
  await sleep(300);
  const client = new WsPlayer(gateway, { token: player.token });
  await client.waitForText('Press a key, bub');
  assert.equal(gateway.child.exitCode, null);
  client.close();
  await waitUntil(() => gateway.gamePids().length === 0, 5000);
}, { nofile: 64 }));

test('a page whose connection died without closing: its game ends and the player plays again within two pings', (t) => withGateway(['--ping-seconds=1'], async (gateway) => {
  const proxy = await FrozenProxy.start(gateway.port);
  try {
    const player = gateway.addPlayer('vanished');
    const first = new WsPlayer({ port: proxy.port, origin: gateway.origin }, { token: player.token });
    await first.waitForText('Press a key, bub');
    const [pid] = gateway.gamePids();
    proxy.freeze();
    const frozenAt = Date.now();
    // The player comes back from elsewhere and tries until a game starts.
    let next;
    for (;;) {
      next = new WsPlayer(gateway, { token: player.token });
      const outcome = await Promise.race([next.waitForText('Press a key, bub').then(() => 'plays', () => 'refused'), sleep(10000).then(() => 'nothing')]);
      if (outcome === 'plays') break;
      assert.deepEqual(next.closedWith, { code: 4409, reason: 'Your game is open in another page or on another device.' });
      assert.ok(Date.now() - frozenAt < 10000, 'still refused 10 s after the page died');
      await sleep(200);
    }
    const ms = Date.now() - frozenAt;
    t.diagnostic(`the player's next game began ${ms} ms after the connection froze (pings each 1 s)`);
    assert.ok(ms < 4000, `${ms} ms`);
    assert.equal(alive(pid), false);
    assert.match(gateway.output, /vanished from 127\.0\.0\.1: the page stopped answering; hanging up/);
    next.close();
    await waitUntil(() => gateway.gamePids().length === 0, 5000);
  } finally {
    await proxy.close();
  }
}));

// From a new game to the town square.
const CREATION = [[null, 'Press a key, bub'], ['y', "What's your name bub?"], ['Pauser\r', 'Are you sure?'], ['y', 'Your sex is'],
  ['m', 'Ya want these?'], ['y', '<MORE>'], [' ', "Pauser's Stats"], [' ', 'Your choice, Pauser?']];

test('a game held back for a page that went away sees the hang-up at once', (t) => withGateway([], async (gateway) => {
  const client = new WsPlayer(gateway, { token: gateway.addPlayer('pauser').token, acknowledge: false });
  for (const [key, shows] of CREATION) {
    if (key) client.keys(key);
    await client.waitForText(shows);
  }
  const [pid] = gateway.gamePids();
  // The stats screen and back, over and over, none of it counted as drawn,
  // until the gateway holds the game back; then keys enough that the game
  // is blocked writing to a full pty.
  const more = () => new Promise((resolve) => {
    const timer = setTimeout(() => { client.listeners.delete(done); resolve(false); }, 1000);
    function done() { clearTimeout(timer); client.listeners.delete(done); resolve(true); }
    client.listeners.add(done);
  });
  for (let i = 0; i < 4000; i += 1) {
    const arrived = more();
    client.keys(i % 2 ? ' ' : 'v');
    if (!(await arrived)) break;
  }
  const held = client.received;
  for (let i = 0; i < 200; i += 1) client.keys(i % 2 ? ' ' : 'v');
  await sleep(500);
  t.diagnostic(`held back after ${held} bytes not drawn`);
  assert.ok(held > 256 * 1024 && client.received === held, `${held} then ${client.received} bytes: the game was not held back`);
  const hungUpAt = Date.now();
  client.socket.terminate();
  await waitUntil(() => !alive(pid), 10000, () => 'the game did not end');
  const ms = Date.now() - hungUpAt;
  t.diagnostic(`the game was gone ${ms} ms after its page went`);
  await waitUntil(() => / ended .* after its page had gone/.test(gateway.output), 5000, () => gateway.output);
  assert.match(gateway.output, /pauser from 127\.0\.0\.1: the game \(pid \d+\) ended with status 129 after its page had gone/);
  assert.ok(ms < 2000, `${ms} ms`);
}));

test("a game left without a key for --game-idle-limit seconds ends by the game's own limit", (t) => withGateway(['--game-idle-limit=2', '--max-recording-bytes=100000'], async (gateway) => {
  const player = gateway.addPlayer('idler');
  const client = new WsPlayer(gateway, { token: player.token });
  await client.waitForText('Press a key, bub');
  const [pid] = gateway.gamePids();
  const commandLine = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
  assert.ok(commandLine.includes('--idle-limit=2'), commandLine.join(' '));
  assert.ok(commandLine.includes('--max-recording=100000'), commandLine.join(' '));
  const lastKey = Date.now();
  const ended = await client.ended;
  const after = Date.now() - lastKey;
  t.diagnostic(`the idle game ended ${after} ms after its first screen, ${JSON.stringify(ended)}`);
  assert.ok(after >= 1900 && after < 6000, `ended ${after} ms after the last key, with a limit of 2 s`);
  await waitUntil(() => !alive(pid), 2000, () => `the game (pid ${pid}) was still there after its connection closed`);
  await waitUntil(() => /idler from 127\.0\.0\.1: the game \(pid \d+\) ended with status 0/.test(gateway.output), 2000, () => gateway.output);
}));
