// Output as bytes, at the page's pace: a game that writes without end is
// held back while the page does not tell that it has drawn what it got, and
// goes on when it does; a glyph whose bytes come in two writes is drawn whole.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const { test } = require('node:test');

const { launchBrowser, openPage } = require('./support/browser');
const { temporaryFolder, withGateway, writeScript } = require('./support/gateway_process');
const { rowsText, terminalCells } = require('./support/pane_cells');
const { sleep, waitUntil } = require('./support/waiting');
const { WsPlayer } = require('./support/ws_player');

const HIGH_WATER = 256 * 1024;

// A gateway serving a game made of these shell lines, and its one player.
async function withGame(lines, body) {
  const scratch = temporaryFolder('mossglen-web-game-');
  const game = writeScript(scratch, 'game', lines);
  await withGateway([`--game=${game}`], (gateway) => body(gateway, gateway.addPlayer('reader')));
  fs.rmSync(scratch, { recursive: true, force: true });
}

// Resolves once the client has received nothing new for `quiet` ms.
async function settled(client, quiet = 500) {
  let last = -1;
  while (client.received !== last) {
    last = client.received;
    await sleep(quiet);
  }
  return last;
}

test('a page that draws nothing holds the game back; drawing lets it go on', (t) => withGame(['exec yes "endless output of a game"'], async (gateway, player) => {
  const client = new WsPlayer(gateway, { token: player.token, acknowledge: false });
  await client.opened;
  const held = await settled(client);
  t.diagnostic(`held at ${held} bytes sent and not drawn (high water ${HIGH_WATER})`);
  assert.ok(held > HIGH_WATER, `only ${held} bytes came`);
  // At most one more read of the pty after the mark.
  assert.ok(held <= HIGH_WATER + 128 * 1024, `${held} bytes came while the page drew nothing`);
  // Telling that all was drawn lets the output flow again, and holds it at
  // the same bound once more.
  client.socket.send(String(held));
  await waitUntil(() => client.received > held + HIGH_WATER / 2, 5000, () => `the output did not go on: ${client.received}`);
  const heldAgain = await settled(client);
  assert.ok(heldAgain - held > HIGH_WATER && heldAgain - held <= HIGH_WATER + 128 * 1024, `${heldAgain - held} bytes after the count`);
  client.close();
  await client.ended;
}));

test('a glyph whose bytes come in two writes is drawn whole in the page', () => withGame([
  // The box-drawing horizontal line (e2 94 80) and a Latin e with acute
  // (c3 a9), each cut in the middle, the halves written 100 ms apart.
  "printf '\\342\\224'; sleep 0.1; printf '\\200\\303'; sleep 0.1; printf '\\251 split\\r\\n'",
  'sleep 600',
], async (gateway, player) => {
  const browser = await launchBrowser();
  try {
    const page = await openPage(browser.browser, player.link);
    await waitUntil(async () => rowsText(await terminalCells(page))[0].includes('split'));
    assert.equal(rowsText(await terminalCells(page))[0], '─é split');
    await page.close();
  } finally {
    await browser.close();
  }
}));

test('keys sent far faster than the game reads them end the connection before they fill the gateway', (t) => withGame(['exec sleep 600'], async (gateway, player) => {
  const client = new WsPlayer(gateway, { token: player.token });
  await client.opened;
  // A game that reads no key at all: everything past the pty's own buffer
  // waits in the gateway. 64 MiB of keys at most, 4 KiB a message.
  const frame = Buffer.alloc(4096, 'y');
  let sent = 0;
  while (sent < 64 * 1024 * 1024 && client.closedWith === undefined) {
    while (client.socket.bufferedAmount < 1024 * 1024 && sent < 64 * 1024 * 1024) {
      client.socket.send(frame, { binary: true });
      sent += frame.length;
    }
    await sleep(5);
  }
  await waitUntil(() => client.closedWith !== undefined, 10000, () => `still open after ${sent} bytes of keys`);
  t.diagnostic(`${sent} bytes of keys sent before the close came back`);
  assert.deepEqual(client.closedWith, { code: 1008, reason: 'The page sent keys far faster than the game reads them.' });
  await waitUntil(() => gateway.gamePids().length === 0, 10000, () => `the game was not hung up: ${gateway.gamePids()}`);
}));

test('a page that counts as drawn what it never read still holds the game back', (t) => {
  const counter = temporaryFolder('mossglen-web-written-');
  const written = `${counter}/chunks`;
  const chunk = 128 * 1024;
  // A game that writes 128 KiB for each key, counting the chunks it wrote.
  return withGame([
    'stty raw -echo; printf ready',
    `i=0; while dd bs=1 count=1 >/dev/null 2>&1; do head -c ${chunk} /dev/zero | tr '\\0' x; i=$((i + 1)); echo $i > '${written}.new'; mv '${written}.new' '${written}'; done`,
  ], async (gateway, player) => {
    const client = new WsPlayer(gateway, { token: player.token, acknowledge: false });
    await client.waitForText('ready');
    client.socket.send(String(client.received));
    // Reads nothing more, yet counts as drawn every chunk but the last one
    // (which a chunk the game wrote after it was read whole): on that word
    // alone the gateway would read the game on and keep all it wrote.
    client.socket._socket.pause();
    const chunks = () => (fs.existsSync(written) ? Number(fs.readFileSync(written, 'utf8')) : 0);
    const lie = 48 * 1024 * 1024;
    let done = 0;
    while (done * chunk < lie) {
      client.keys('k');
      const until = Date.now() + 1000;
      while (chunks() === done && Date.now() < until) await sleep(2);
      if (chunks() === done) break;
      done = chunks();
      if (done > 1) client.socket.send(String(chunk));
    }
    t.diagnostic(`the game wrote ${done * chunk} bytes for a page that read none of it`);
    assert.ok(done * chunk < 16 * 1024 * 1024, `the game wrote ${done * chunk} bytes for a page that read none of it`);
    // Every count was of bytes sent: the connection is still open.
    client.socket._socket.resume();
    await sleep(500);
    assert.equal(client.closedWith, undefined);
    client.close();
  }).finally(() => fs.rmSync(counter, { recursive: true, force: true }));
});
