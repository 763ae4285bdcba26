// What the gateway refuses, each attempt against a running gateway: how it
// answered, what the page says, and that no game started (or that the one
// started ended). The table of what was seen is kept as an artifact.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const { after, before, test } = require('node:test');

const { artifactPath } = require('./support/artifacts');
const { launchBrowser, openPage } = require('./support/browser');
const { GatewayProcess, withGateway } = require('./support/gateway_process');
const { rowsText, terminalCells } = require('./support/pane_cells');
const { waitUntil } = require('./support/waiting');
const { WsPlayer } = require('./support/ws_player');

const TEXTS = {
  noPlayer: 'This page has no player link. Open the link you were given.',
  unknownPlayer: 'This link is not valid: the token is wrong or the player was removed.',
  usedLink: 'This link is not valid: it was used already, replaced by a new one, or is wrong. Ask the host for a new link.',
  openElsewhere: 'Your game is open in another page or on another device.',
  full: 'The game server is full. Try again later.',
  keysOnly: 'Only key presses are accepted.',
};
const WRONG_TOKEN = 'A'.repeat(43);

let gateway;
let capped;
let browser;
let failed = false;
const seen = [];

before(async () => {
  gateway = await GatewayProcess.start();
  capped = await GatewayProcess.start(['--max-connections=2']);
  browser = await launchBrowser();
});

after(async () => {
  fs.writeFileSync(artifactPath('web-refusals.txt'), `${seen.map((row) => row.join(' | ')).join('\n')}\n`);
  if (browser) await browser.close();
  for (const each of [gateway, capped]) {
    if (!each) continue;
    await each.stop();
    each.cleanUp(failed);
  }
});

function record(t, attempt, answer, game) {
  seen.push([attempt, answer, game]);
  t.diagnostic(`${attempt} | ${answer} | ${game}`);
}

async function noGameRuns(on) {
  // A game that was never started cannot end: give it time to show up.
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.deepEqual(on.gamePids(), []);
}

async function gameEnds(on) {
  await waitUntil(() => on.gamePids().length === 0, 5000, () => `games still running: ${on.gamePids()}`);
}

// A page opened at `url`: what its status line says once it has given up.
async function pageRefusal(url) {
  const page = await openPage(browser.browser, url);
  await waitUntil(() => page.evaluate(() => ['refused', 'lost', 'ended'].includes(document.body.dataset.state)));
  const shown = { state: await page.evaluate(() => document.body.dataset.state), text: await page.$eval('#status', (s) => s.textContent), url: page.url() };
  await page.close();
  return shown;
}

async function guarded(body) {
  try {
    await body();
  } catch (error) {
    failed = true;
    throw error;
  }
}


test('refused in the page: no token, a wrong token, a removed player', (t) => guarded(async () => {
  const none = await pageRefusal(`${gateway.origin}/`);
  assert.deepEqual([none.state, none.text], ['refused', TEXTS.noPlayer]);
  await noGameRuns(gateway);
  record(t, 'page without a token', `page: "${none.text}"`, 'none started');

  const wrong = await pageRefusal(`${gateway.origin}/#${WRONG_TOKEN}`);
  assert.deepEqual([wrong.state, wrong.text, wrong.url], ['refused', TEXTS.usedLink, `${gateway.origin}/`]);
  await noGameRuns(gateway);
  record(t, 'page with a wrong token', `page: "${wrong.text}" (token dropped from the address bar)`, 'none started');

  const removed = gateway.addPlayer('leaver');
  gateway.admin('remove-player', 'leaver');
  const gone = await pageRefusal(removed.link);
  assert.deepEqual([gone.state, gone.text], ['refused', TEXTS.usedLink]);
  await noGameRuns(gateway);
  assert.equal(fs.existsSync(gateway.folderOf('leaver')), false);
  record(t, 'page of a removed player', `page: "${gone.text}"`, 'none started');
}));

test('refused on the WebSocket: no cookie, a wrong or removed token, a foreign Origin, the caps', (t) => guarded(async () => {
  const cases = [
    { attempt: 'WebSocket without a cookie', on: gateway, options: {}, expected: { code: 4401, reason: TEXTS.noPlayer } },
    { attempt: 'WebSocket with a wrong token', on: gateway, options: { token: WRONG_TOKEN }, expected: { code: 4403, reason: TEXTS.unknownPlayer } },
    { attempt: 'WebSocket with a malformed cookie', on: gateway, options: { token: '../../etc/passwd' }, expected: { code: 4403, reason: TEXTS.unknownPlayer } },
  ];
  const removed = gateway.addPlayer('removed');
  gateway.admin('remove-player', 'removed');
  cases.push({ attempt: 'WebSocket of a removed player', on: gateway, options: { token: removed.token }, expected: { code: 4403, reason: TEXTS.unknownPlayer } });
  const player = gateway.addPlayer('origin');
  cases.push({ attempt: 'WebSocket from a foreign Origin', on: gateway, options: { token: player.token, origin: 'http://evil.example' }, expected: { httpStatus: 403 } });
  cases.push({ attempt: 'WebSocket with no Origin', on: gateway, options: { token: player.token, origin: '' }, expected: { httpStatus: 403 } });
  for (const { attempt, on, options, expected } of cases) {
    const client = new WsPlayer(on, options);
    const ended = await client.ended;
    assert.deepEqual(ended, expected, attempt);
    await noGameRuns(on);
    record(t, attempt, 'httpStatus' in ended ? `handshake refused, HTTP ${ended.httpStatus}` : `closed ${ended.code} "${ended.reason}"`, 'none started');
  }
  assert.equal(fs.existsSync(gateway.folderOf('origin')), false);

  // The caps: two connections in all, one game per player.
  const [first, second, third] = ['first', 'second', 'third'].map((name) => capped.addPlayer(name));
  const playing = [new WsPlayer(capped, { token: first.token })];
  await playing[0].waitForText('Press a key, bub');
  let ended = await new WsPlayer(capped, { token: first.token }).ended;
  assert.deepEqual(ended, { code: 4409, reason: TEXTS.openElsewhere });
  assert.equal(capped.gamePids().length, 1);
  record(t, 'second page of a player whose game is open', `closed ${ended.code} "${ended.reason}"`, 'none started; the first game plays on');
  playing.push(new WsPlayer(capped, { token: second.token }));
  await playing[1].waitForText('Press a key, bub');
  ended = await new WsPlayer(capped, { token: third.token }).ended;
  assert.deepEqual(ended, { code: 4503, reason: TEXTS.full });
  assert.equal(capped.gamePids().length, 2);
  record(t, 'a third player over the total cap (2)', `closed ${ended.code} "${ended.reason}"`, 'none started; the two games play on');
  assert.equal(fs.existsSync(capped.folderOf('third')), false);
  playing.forEach((client) => client.close());
  await gameEnds(capped);
}));

test('refused: the token posted from a foreign page, or too long', (t) => guarded(async () => {
  const player = gateway.addPlayer('poster');
  const post = (origin, body) => fetch(`${gateway.origin}/session`, { method: 'POST', headers: { Origin: origin }, body });
  const foreign = await post('http://evil.example', player.token);
  assert.equal(foreign.status, 403);
  assert.equal(foreign.headers.get('set-cookie'), null, 'a foreign page cannot end a session either');
  record(t, 'token posted from a foreign Origin', `HTTP ${foreign.status}, no cookie set or cleared`, 'none started');
  const long = await post(gateway.origin, 'x'.repeat(10000)).then((r) => `HTTP ${r.status}`, () => 'connection closed');
  assert.equal(long, 'connection closed');
  record(t, 'token request of 10000 bytes', long, 'none started');
  const good = await post(gateway.origin, player.linkToken);
  assert.equal(good.status, 204);
  assert.match(good.headers.get('set-cookie'), /^mossglen_player=[A-Za-z0-9_-]{43}; Max-Age=31536000; Path=\/; HttpOnly; SameSite=Strict$/);
  assert.ok(!good.headers.get('set-cookie').includes(player.linkToken), 'the cookie is a new session, not the link');
  const again = await post(gateway.origin, player.linkToken);
  assert.deepEqual([again.status, again.headers.get('set-cookie')], [403, null]);
  record(t, 'a link posted a second time', `HTTP ${again.status} "${await again.text()}"`, 'none started');
  assert.equal(good.headers.get('referrer-policy'), 'no-referrer');
  // The page itself: no referrer, no framing, scripts of its own only.
  const page = await fetch(`${gateway.origin}/`);
  assert.equal(page.status, 200);
  assert.equal(page.headers.get('referrer-policy'), 'no-referrer');
  assert.equal(page.headers.get('x-frame-options'), 'DENY');
  assert.match(page.headers.get('content-security-policy'), /default-src 'none'; script-src 'self';.*frame-ancestors 'none'/);
  assert.equal((await fetch(`${gateway.origin}/players.json`)).status, 404);
  assert.equal((await fetch(`${gateway.origin}/`, { method: 'POST' })).status, 405);
}));

// Sends raw bytes to the gateway; the status line of its answer, or
// "closed" when it closed the connection without one.
function rawRequest(on, bytes) {
  return new Promise((resolve) => {
    let answer = '';
    const socket = net.connect(on.port, '127.0.0.1', () => socket.write(bytes));
    socket.on('data', (chunk) => { answer += chunk; });
    socket.on('error', () => {});
    socket.on('close', () => resolve(answer ? answer.split('\r\n')[0] : 'closed'));
    setTimeout(() => socket.end(), 1000);
  });
}

test('requests that are not URLs are answered, and the gateway plays on', (t) => guarded(async () => {
  const player = gateway.addPlayer('steady');
  const playing = new WsPlayer(gateway, { token: player.token });
  await playing.waitForText('Press a key, bub');
  for (const [attempt, bytes, expected] of [
    ['request for the target http://[', 'GET http://[ HTTP/1.1\r\nHost: x\r\n\r\n', 'HTTP/1.1 400 Bad Request'],
    ['WebSocket handshake for the target http://[', `GET http://[ HTTP/1.1\r\nHost: x\r\nConnection: Upgrade\r\nUpgrade: websocket\r\nOrigin: ${gateway.origin}\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n`, 'HTTP/1.1 404 Not Found'],
  ]) {
    assert.equal(await rawRequest(gateway, bytes), expected, attempt);
    record(t, attempt, expected, 'none started; the game in play goes on');
  }
  playing.keys('y');
  await playing.waitForText("What's your name bub?");
  playing.close();
  await gameEnds(gateway);
}));

test('refused during a game: an oversized message, a text message, a resize; the game hangs up', (t) => guarded(async () => {
  const player = gateway.addPlayer('sender');
  const cases = [
    { attempt: 'binary message of 5000 bytes (cap 4096)', send: (c) => c.keys('y'.repeat(5000)), expected: { code: 1009, reason: '' } },
    { attempt: 'resize as a text message', send: (c) => c.socket.send('{"type":"resize","cols":132,"rows":50}'), expected: { code: 1003, reason: TEXTS.keysOnly } },
    { attempt: 'acknowledging bytes never sent', send: (c) => c.socket.send('999999999'), expected: { code: 1008, reason: 'The page sent a count of bytes it was never sent.' } },
  ];
  for (const { attempt, send, expected } of cases) {
    const client = new WsPlayer(gateway, { token: player.token });
    await client.waitForText('Press a key, bub');
    send(client);
    const ended = await client.ended;
    assert.deepEqual(ended, expected, attempt);
    await gameEnds(gateway);
    record(t, attempt, `closed ${ended.code}${ended.reason ? ` "${ended.reason}"` : ''}`, 'hung up, gone');
  }
  // None of it reached the game as keys: the new game was never begun.
  assert.deepEqual(fs.readdirSync(gateway.folderOf('sender')).filter((name) => !/lock/i.test(name)).sort(), ['PSAV.DAT', 'TIME.DAT']);
}));

test('the pty stays 80 x 25: a resize sequence sent as keys, a resized window', (t) => guarded(async () => {
  const player = gateway.addPlayer('resizer');
  const page = await openPage(browser.browser, player.link);
  const showing = (text) => waitUntil(async () => rowsText(await terminalCells(page)).some((row) => row.includes(text)));
  await showing('Press a key, bub');
  const [pid] = gateway.gamePids();
  const ptySize = () => execFileSync('stty', ['-F', `/proc/${pid}/fd/0`, 'size'], { encoding: 'utf8' }).trim();
  assert.equal(ptySize(), '25 80');

  await page.setViewport({ width: 1600, height: 1000 });
  await page.evaluate(() => window.mossglenTerminal.resize(132, 50));
  // The xterm window-size sequence, typed as keys into the game.
  await page.evaluate(() => window.mossglenTerminal.input('\x1b[8;50;132t'));
  await page.keyboard.type('y');
  await showing("What's your name bub?");
  assert.equal(ptySize(), '25 80');
  record(t, 'page terminal resized to 132 x 50, window 1600 x 1000, CSI 8;50;132t typed', `pty still ${ptySize()} (rows cols)`, 'plays on');
  await page.close();
  await gameEnds(gateway);
}));

test('a players file that cannot be read lets nobody in, and the gateway goes on', (t) => withGateway([], async (broken) => {
  const player = broken.addPlayer('hopeful');
  fs.writeFileSync(`${broken.state}/players.json`, '{"players": {"hopeful": ');
  const ended = await new WsPlayer(broken, { token: player.token }).ended;
  assert.deepEqual(ended, { code: 4403, reason: TEXTS.unknownPlayer });
  assert.match(broken.output, /cannot read .*players\.json: /);
  await noGameRuns(broken);
  record(t, 'any player while players.json is cut short', `closed ${ended.code} "${ended.reason}", the reason in the log`, 'none started');
  assert.equal((await fetch(`${broken.origin}/`)).status, 200);
}));
