// The ends of a game that the player does not choose: the page closed in the
// middle of a fight, a connection dropped without a word, the gateway
// stopped. Each time the game is hung up on and gone soon after, and the
// files it saved are whole.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, test } = require('node:test');

const { launchBrowser, openPage } = require('./support/browser');
const { withGateway } = require('./support/gateway_process');
const { rowsText, terminalCells } = require('./support/pane_cells');
const { waitUntil } = require('./support/waiting');
const { WsPlayer } = require('./support/ws_player');

let browser;

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
});

function alive(pid) {
  try {
    return !fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].startsWith('Z');
  } catch {
    return false;
  }
}

// The save files of a character: each whole, as the game writes them.
function assertWholeSave(folder, name) {
  const names = fs.readdirSync(folder).filter((file) => !/lock/i.test(file)).sort();
  assert.deepEqual(names, ['PLAYER.DAT', 'PSAV.DAT', 'TIME.DAT', 'statz.dat'], 'no other file, nothing half-written beside them');
  assert.equal(fs.readFileSync(path.join(folder, 'PSAV.DAT'), 'latin1'), '1\r\n');
  const player = fs.readFileSync(path.join(folder, 'PLAYER.DAT'), 'latin1');
  assert.match(player, new RegExp(`^"${name}",(-?[0-9]+,){4}" [A-Za-z ]+"," [A-Za-z ]+",([0-9]+,)[" A-Za-z]+,(-?[0-9]+,){6}[0-9]+\\r\\n$`));
  const stats = fs.readFileSync(path.join(folder, 'statz.dat'), 'latin1');
  assert.match(stats, /^([0-9]+,){4}" [A-Z!]+"," [A-Z!]+",[0-9]+\r\n([0-9]+,){5}[0-9]+\r\n$/);
}

async function typeUntil(page, keys, text) {
  if (keys) await page.keyboard.type(keys);
  await waitUntil(async () => rowsText(await terminalCells(page)).some((row) => row.includes(text)), undefined,
    async () => `the page never showed ${JSON.stringify(text)}:\n${rowsText(await terminalCells(page)).join('\n')}`);
}

test('closing the page in the middle of a fight: the game is gone within 2 s and its last save is whole', (t) => withGateway([], async (gateway) => {
  const player = gateway.addPlayer('closer');
  const page = await openPage(browser.browser, player.link);
  await typeUntil(page, '', '<Press a key, bub>');
  await typeUntil(page, 'y', "What's your name bub?");
  await typeUntil(page, 'Closer\r', 'Are you sure?');
  await typeUntil(page, 'y', '(F/M)');
  await typeUntil(page, 'f', 'Ya want these?');
  await typeUntil(page, 'y', '<MORE>');
  await typeUntil(page, ' ', "Closer's Stats");
  await typeUntil(page, ' ', 'Your choice, Closer?');
  await typeUntil(page, 'f', '(F)ight the ');
  await typeUntil(page, 'f', 'What do ya do?');
  const [pid] = gateway.gamePids();
  assert.ok(pid > 0);
  // An attack saves the character; the page closes as it goes.
  await page.keyboard.type('a');
  const closedAt = Date.now();
  await page.close();
  await waitUntil(() => !alive(pid), 2000, () => `the game (pid ${pid}) was still there 2 s after the page closed`);
  const gone = Date.now() - closedAt;
  t.diagnostic(`the game was gone ${gone} ms after the page closed`);
  await waitUntil(() => /closer from 127\.0\.0\.1: the game \(pid \d+\) ended .* after its page had gone/.test(gateway.output), 2000, () => gateway.output);
  t.diagnostic(gateway.output.split('\n').filter((line) => line.includes('ended')).join('\n'));
  assert.match(gateway.output, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z mossglen-web: closer from 127\.0\.0\.1: the game \(pid \d+\) ended with status 129 after its page had gone$/m);
  assertWholeSave(gateway.folderOf('closer'), 'Closer');
}));

test('a connection dropped without a closing frame: the game is hung up on and gone', () => withGateway([], async (gateway) => {
  const player = gateway.addPlayer('dropper');
  const client = new WsPlayer(gateway, { token: player.token });
  await client.waitForText('Press a key, bub');
  const [pid] = gateway.gamePids();
  client.socket.terminate();
  await waitUntil(() => !alive(pid), 2000, () => `the game (pid ${pid}) was still there 2 s after the drop`);
  assert.deepEqual(gateway.gamePids(), []);
}));

test('SIGTERM: the gateway hangs up on every game, waits for them and exits 0', () => withGateway([], async (gateway) => {
  const clients = [];
  for (const name of ['one', 'two', 'three']) {
    const client = new WsPlayer(gateway, { token: gateway.addPlayer(name).token });
    await client.waitForText('Press a key, bub');
    clients.push(client);
  }
  const pids = gateway.gamePids();
  assert.equal(pids.length, 3);
  const exit = await gateway.stop();
  assert.deepEqual(exit, { code: 0, signal: null });
  assert.deepEqual(pids.filter(alive), []);
  for (const client of clients) assert.deepEqual(await client.ended, { code: 1001, reason: 'The game server is stopping.' });
  assert.match(gateway.output, /stopped; every game has ended/);
  assert.equal(gateway.output.match(/ended with status 129/g).length, 3, gateway.output);
}));
