// A player coming back: the game still open in another page (taken over on
// the player's word), a dropped connection (tried again by the page), a
// game that ended (played again), links used up, pasted with punctuation or
// replaced, and what the page does with Ctrl+C and a long paste. A new
// player signing up. And the host's side: who plays now, ending one game,
// removing a player who plays.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const { after, before, test } = require('node:test');

const { Players } = require('../../web/lib/players');
const { launchBrowser } = require('./support/browser');
const { FrozenProxy } = require('./support/frozen_proxy');
const { temporaryFolder, withGateway, writeScript } = require('./support/gateway_process');
const { rowsText, terminalCells } = require('./support/pane_cells');
const { waitUntil } = require('./support/waiting');
const { WsPlayer } = require('./support/ws_player');

const TEXTS = {
  elsewhere: 'Your game is open in another page or on another device. Playing here ends the game there; it keeps its last save.',
  takenOver: 'Your game was taken over by a page opened elsewhere; it kept its last save.',
  endedByHost: 'The host ended your game; it kept its last save.',
  removed: 'The host removed this player; the game kept its last save.',
  usedLink: 'This link is not valid: it was used already, replaced by a new one, or is wrong. Ask the host for a new link.',
};

let browser;

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
});

// A page in a browser context of its own (its own cookies), the responses
// that failed and the errors of its console kept.
async function freshPage(url, context) {
  const page = await (context || await browser.browser.createBrowserContext()).newPage();
  page.problems = [];
  page.on('console', (message) => { if (message.type() === 'error') page.problems.push(message.text()); });
  page.on('response', (response) => { if (response.status() >= 400) page.problems.push(`${response.status()} ${response.url()}`); });
  await page.setViewport({ width: 1000, height: 720 });
  if (url) await page.goto(url, { waitUntil: 'load' });
  return page;
}

const pageState = (page) => page.evaluate(() => ({ state: document.body.dataset.state, text: document.getElementById('status').textContent }));

function stateIs(page, state) {
  return waitUntil(async () => (await pageState(page)).state === state, undefined,
    async () => `the page never got to ${state}: ${JSON.stringify(await pageState(page))}`);
}

function shows(page, text) {
  return waitUntil(async () => rowsText(await terminalCells(page)).some((row) => row.includes(text)), undefined,
    async () => `the page never showed ${JSON.stringify(text)}:\n${rowsText(await terminalCells(page)).join('\n')}`);
}

async function typeUntil(page, keys, text) {
  if (keys) await page.keyboard.type(keys);
  await shows(page, text);
}

const alive = (pid) => {
  try {
    return !fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].startsWith('Z');
  } catch {
    return false;
  }
};

test('a second page: told the game is open elsewhere, takes it over on the word, and the character saved by the first plays on', (t) => withGateway([], async (gateway) => {
  const player = gateway.addPlayer('returner');
  const first = await freshPage(player.link);
  await typeUntil(first, '', '<Press a key, bub>');
  for (const [keys, text] of [['y', "What's your name bub?"], ['Returner\r', 'Are you sure?'], ['y', '(F/M)'], ['f', 'Ya want these?'], ['y', '<MORE>'], [' ', "Returner's Stats"], [' ', 'Your choice, Returner?']]) {
    await typeUntil(first, keys, text);
  }
  const [oldPid] = gateway.gamePids();
  const second = await freshPage(`${gateway.origin}/`, first.browserContext());
  await stateIs(second, 'elsewhere');
  assert.equal((await pageState(second)).text, TEXTS.elsewhere);
  assert.equal(alive(oldPid), true, 'asking ends nothing');
  const clicked = Date.now();
  await second.click('#take-over');
  await typeUntil(second, '', '<MORE>');
  const ms = Date.now() - clicked;
  t.diagnostic(`the new game showed the saved character ${ms} ms after the click`);
  await typeUntil(second, ' ', "Returner's Stats");
  assert.ok(ms < 5000, `${ms} ms`);
  assert.equal(alive(oldPid), false);
  assert.equal(gateway.gamePids().length, 1);
  await stateIs(first, 'refused');
  assert.equal((await pageState(first)).text, TEXTS.takenOver);
  assert.ok(await first.$('#play-again'), 'the first page offers to play again');
  assert.match(gateway.output, /returner from 127\.0\.0\.1: takes over the game open from 127\.0\.0\.1/);
  // No error in either page's console, the icon found.
  assert.deepEqual([...first.problems, ...second.problems], []);
  assert.equal((await fetch(`${gateway.origin}/favicon.ico`)).headers.get('content-type'), 'image/svg+xml');
  await first.browserContext().close();
}));

test('after a drop the page tries again by itself; after the end it offers to play again', async (t) => {
  let port;
  const proxy = await FrozenProxy.start(() => port);
  const origin = `http://127.0.0.1:${proxy.port}`;
  try {
    await withGateway([`--origin=${origin}`], async (gateway) => {
      port = gateway.port;
      const player = gateway.addPlayer('dropped');
      const page = await freshPage(player.link.replace(gateway.origin, origin));
      await typeUntil(page, '', '<Press a key, bub>');
      proxy.cut();
      await stateIs(page, 'lost');
      assert.match((await pageState(page)).text, /^The connection to the game was lost\. Trying again in 1 s…$/);
      await stateIs(page, 'playing');
      t.diagnostic('the page played again after the drop with no click');
      gateway.admin('end-game', 'dropped');
      await stateIs(page, 'refused');
      assert.equal((await pageState(page)).text, TEXTS.endedByHost);
      await page.click('#play-again');
      await stateIs(page, 'playing');
      await shows(page, '<Press a key, bub>');
      await page.browserContext().close();
    });
  } finally {
    await proxy.close();
  }
});

test('links: used once, punctuation after them, cut short or too long, replaced; a used one leaves the session alone', (t) => withGateway([], async (gateway) => {
  const player = gateway.addPlayer('linker');
  const newLink = () => gateway.admin('new-link', 'linker').trim();
  let replaced;
  let current;
  const cases = [
    // [what is opened, in turn, and what the page then says or does]
    [() => `${player.link}).`, 'playing'],
    [() => player.link, TEXTS.usedLink],
    [() => newLink().slice(0, -5), 'This link is cut short: its secret after # has 38 of its 43 characters. Copy the whole link.'],
    [() => `${newLink()}-x`, 'This link has 2 character(s) too many at the end of its secret after #. Copy the link exactly.'],
    [() => {
      replaced = newLink();
      current = newLink();
      return replaced;
    }, TEXTS.usedLink],
    [() => `${current}%22`, 'playing'],
  ];
  for (const [link, expected] of cases) {
    const url = link();
    const page = await freshPage(url);
    await waitUntil(async () => ['playing', 'refused'].includes((await pageState(page)).state));
    const seen = await pageState(page);
    t.diagnostic(`${url.slice(url.indexOf('#'))}: ${seen.state} "${seen.text}"`);
    if (expected === 'playing') assert.equal(seen.state, 'playing', seen.text);
    else assert.deepEqual(seen, { state: 'refused', text: expected });
    assert.equal(page.url(), `${gateway.origin}/`, 'the secret is gone from the address bar');
    await page.browserContext().close();
    await waitUntil(() => gateway.gamePids().length === 0, 5000);
  }

  // A used link opened where the player is signed in: the page plays on
  // the session, which the link did not end.
  const signedIn = await freshPage(gateway.admin('new-link', 'linker').trim());
  await stateIs(signedIn, 'playing');
  const cookie = (await signedIn.cookies())[0].value;
  await signedIn.close();
  await waitUntil(() => gateway.gamePids().length === 0, 5000);
  const again = await freshPage(player.link, signedIn.browserContext());
  await stateIs(again, 'playing');
  assert.equal((await pageState(again)).text, `${TEXTS.usedLink} You are signed in from before: playing.`);
  assert.equal((await again.cookies())[0].value, cookie);
  await shows(again, '<Press a key, bub>');
  await again.browserContext().close();
}));

test('Ctrl+C with text selected copies it and the game plays on; without a selection it interrupts the game', () => withGateway([], async (gateway) => {
  const page = await freshPage(gateway.addPlayer('copier').link);
  await typeUntil(page, '', '<Press a key, bub>');
  await page.evaluate(() => {
    window.copied = [];
    document.addEventListener('copy', (event) => window.copied.push(event.clipboardData.getData('text/plain')));
    window.mossglenTerminal.selectAll();
  });
  const selection = await page.evaluate(() => window.mossglenTerminal.getSelection());
  assert.match(selection, /Press a key, bub/);
  await page.keyboard.down('Control');
  await page.keyboard.press('c', { commands: ['Copy'] });
  await page.keyboard.up('Control');
  await waitUntil(() => page.evaluate(() => window.copied.length > 0), 5000, () => 'no copy happened');
  assert.deepEqual(await page.evaluate(() => window.copied), [selection]);
  await typeUntil(page, 'y', "What's your name bub?");
  assert.equal((await pageState(page)).state, 'playing');

  await page.evaluate(() => window.mossglenTerminal.clearSelection());
  await page.keyboard.down('Control');
  await page.keyboard.press('c');
  await page.keyboard.up('Control');
  await stateIs(page, 'ended');
  await waitUntil(() => / ended with status 130/.test(gateway.output), 5000, () => gateway.output);
  await page.browserContext().close();
}));

test('a long paste goes to the game in pieces within the message cap; one too long for the game is not sent, and says so', () => {
  const scratch = temporaryFolder('mossglen-web-game-');
  // A game that counts the bytes of the first 10000 keys.
  const game = writeScript(scratch, 'game', ["stty raw -echo; printf 'ready\\r\\n'; printf 'got %s bytes\\r\\n' $(head -c 10000 | wc -c); exec sleep 600"]);
  return withGateway([`--game=${game}`, '--max-message-bytes=1000'], async (gateway) => {
    const page = await freshPage(gateway.addPlayer('paster').link);
    await shows(page, 'ready');
    await page.evaluate(() => window.mossglenTerminal.paste('p'.repeat(10000)));
    await shows(page, 'got 10000 bytes');
    await page.evaluate(() => window.mossglenTerminal.paste('q'.repeat(40000)));
    await waitUntil(async () => (await pageState(page)).text.startsWith('That paste was not sent'));
    assert.deepEqual(await pageState(page), { state: 'playing', text: 'That paste was not sent: it is 40000 bytes, and at most 32768 go at once.' });
    assert.doesNotMatch(gateway.output, / ended /, 'the game plays on');
    await page.browserContext().close();
  }).finally(() => fs.rmSync(scratch, { recursive: true, force: true }));
});

test('the host: who plays now and since when, ending one game, removing a player who plays', (t) => withGateway([], async (gateway) => {
  const clients = {};
  for (const name of ['ann', 'bob']) {
    clients[name] = new WsPlayer(gateway, { token: gateway.addPlayer(name).token });
    await clients[name].waitForText('Press a key, bub');
  }
  const listed = gateway.admin('playing');
  t.diagnostic(listed.trim());
  assert.match(listed, /^ann since \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z from 127\.0\.0\.1 \(game pid \d+\)\nbob since .* from 127\.0\.0\.1 \(game pid \d+\)\n$/);
  assert.match(gateway.admin('end-game', 'ann'), /the game of ann has ended; it kept its last save/);
  assert.deepEqual(await clients.ann.ended, { code: 4412, reason: TEXTS.endedByHost });
  assert.throws(() => gateway.admin('end-game', 'ann'), /ann is not playing now/);
  assert.match(gateway.admin('remove-player', 'bob'), /removed bob; their game has ended; the game folder .* is kept/);
  assert.deepEqual(await clients.bob.ended, { code: 4413, reason: TEXTS.removed });
  await waitUntil(() => gateway.gamePids().length === 0, 5000);
  assert.equal(gateway.admin('playing'), '');
}));

// A sign-up posted from `localAddress`: its status and body.
function postSignUp(gateway, name, localAddress) {
  return new Promise((resolve, reject) => {
    const request = http.request({ host: '127.0.0.1', port: gateway.port, path: '/sign-up', method: 'POST', localAddress, headers: { Origin: gateway.origin } }, (response) => {
      let body = '';
      response.on('data', (chunk) => { body += chunk; });
      response.on('end', () => resolve({ status: response.statusCode, body, cookie: response.headers['set-cookie'] }));
    });
    request.on('error', reject);
    request.end(name);
  });
}

test('open sign-up: off by default; on, a visitor picks a free name, plays at once and is shown a link once; capped per address and per hour', (t) => withGateway([], async (closed) => {
  assert.equal((await fetch(`${closed.origin}/sign-up`)).status, 404);
  assert.equal((await postSignUp(closed, 'sneaky')).status, 404);
  assert.deepEqual(closed.admin('list-players'), '');
  await withGateway(['--sign-ups-per-hour=3', '--sign-ups-per-address=2'], async (gateway) => {
    const page = await freshPage(`${gateway.origin}/`);
    await page.waitForSelector('#sign-up-name');
    await page.type('#sign-up-name', 'newbie');
    await page.click('#sign-up button[type=submit]');
    await page.waitForSelector('#sign-up-link code');
    const link = await page.$eval('#sign-up-link code', (code) => code.textContent);
    assert.match(link, new RegExp(`^${gateway.origin}/#[A-Za-z0-9_-]{43}$`));
    assert.match(await page.$eval('#sign-up-link', (p) => p.textContent), /shown only this once.*bookmark it/);
    await page.click('#play');
    await shows(page, '<Press a key, bub>');
    assert.equal(new Players(gateway.state).nameOfLink(link.slice(link.indexOf('#') + 1)), 'newbie', 'the link is good for another browser');
    await page.browserContext().close();

    const cases = [
      ['newbie', '127.0.0.1', 409, 'The name newbie is taken. Pick another.'],
      ['Bad Name', '127.0.0.1', 400, 'a name is 1 to 32 of a-z, 0-9, _ and -, starting with a-z or 0-9.'],
      ['second', '127.0.0.1', 201, null],
      ['third', '127.0.0.1', 429, 'Enough players have signed up from your address today. Try again tomorrow.'],
      ['fourth', '127.0.0.2', 201, null],
      ['fifth', '127.0.0.5', 429, 'Enough players have signed up in the last hour. Try again later.'],
    ];
    for (const [name, address, status, text] of cases) {
      const answer = await postSignUp(gateway, name, address);
      t.diagnostic(`${name} from ${address}: ${answer.status} ${answer.body}`);
      assert.equal(answer.status, status, name);
      if (text) assert.equal(answer.body, text, name);
      else assert.match(answer.cookie[0], /^mossglen_player=[A-Za-z0-9_-]{43};/);
    }
    assert.deepEqual(gateway.admin('list-players').trim().split('\n'), ['fourth', 'newbie', 'second']);
    assert.match(gateway.output, /fourth from 127\.0\.0\.2: signed up/);
  });
}));
