// Spectators in the browser: a player plays in one page while a spectator,
// let in by the link an admin command printed, picks the game from the list
// of games being played and watches it in another page. The spectator's
// screen is the player's, cell by cell, within a lag measured at each
// screen; what a spectator sends never reaches the game; the spectator is
// told when the game ends, and the list shows the game while it runs and
// not after.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const { test } = require('node:test');

const { artifactPath } = require('./support/artifacts');
const { openPage, sharedGatewayAndBrowser } = require('./support/browser');
const { textContrasts } = require('./support/contrast');
const { JOURNEY, QUIT, pageRows, pageShows, pageState, typeKeys } = require('./support/journey');
const { cellDifferences, terminalCells } = require('./support/pane_cells');
const { sleep, waitUntil } = require('./support/waiting');
const { WsPlayer } = require('./support/ws_player');

// How far behind the player a spectator's screen may be: the watcher looks
// for new lines of the recording every 100 ms; the rest is margin for a
// busy machine and the sanitizers. The lags measured are printed.
const LAG_BOUND_MS = 3000;

const shared = sharedGatewayAndBrowser();

const listed = (page) => page.evaluate(() => fetch('/games').then((response) => response.json()).then((body) => body.games));

async function sameScreens(player, spectator) {
  const [mine, theirs] = await Promise.all([terminalCells(player), terminalCells(spectator)]);
  return cellDifferences(mine, theirs, { strict: true }).length === 0;
}

test('a spectator watches a game live from the list, cell by cell as the player sees it, and cannot play', async (t) => {
  await shared.run(async () => {
    const hero = shared.gateway.addPlayer('hero');
    const link = shared.gateway.admin('add-spectator', 'eve').trim();
    assert.match(link, new RegExp(`^${shared.gateway.origin}/watch#[A-Za-z0-9_-]{43}$`));
    const token = link.slice(link.indexOf('#') + 1);
    const spectatorCookie = `mossglen_spectator=${token}`;

    // Without a link nothing is listed and nothing can be watched.
    const refused = await fetch(`${shared.gateway.origin}/games`);
    assert.equal(refused.status, 403);
    const stranger = new WsPlayer(shared.gateway, { path: '/watch/socket?game=AAAAAAAAAAAA' });
    assert.equal((await stranger.ended).code, 4401);
    const lost = new WsPlayer(shared.gateway, { path: '/watch/socket?game=AAAAAAAAAAAA', headers: { Cookie: spectatorCookie } });
    assert.equal((await lost.ended).code, 4404);

    // The spectator's link opens the list: no game yet. The spectator's
    // browser is not the player's: it has no player's cookie. This
    // spectator listens with a screen reader.
    const spectator = await openPage(await shared.browser.browser.createBrowserContext(), link.replace('#', '?reader=on#'));
    await pageState(spectator, 'listing');
    assert.equal(spectator.url(), `${shared.gateway.origin}/watch?reader=on`);
    assert.equal(await spectator.$eval('#no-games', (element) => element.hidden), false);
    assert.deepEqual(await listed(spectator), []);

    // The player plays to the town square; the list shows the game.
    const player = await openPage(shared.browser.browser, hero.link);
    await pageState(player, 'playing');
    const journey = [...JOURNEY];
    for (;;) {
      const step = journey.shift();
      await typeKeys(player, step.keys);
      await pageShows(player, step.shows);
      if (step.name === 'town-square') break;
    }
    await waitUntil(() => spectator.$('#game-list a'), undefined, () => 'the list never showed the game');
    assert.match(await spectator.$eval('#game-list a', (a) => a.textContent), /^Watch hero, playing since /);
    // A player may look at the list too, from the player's page.
    assert.equal(await player.$eval('#page-links a', (a) => a.getAttribute('href')), '/watch');
    const [game] = await listed(player);
    assert.equal(game.player, 'hero');

    // The spectator joins: the current screen at once. (A page in the
    // background draws nothing, which clicks and screenshots wait for: the
    // spectator's comes to the front for them.)
    await spectator.bringToFront();
    await spectator.click('#game-list a');
    await pageState(spectator, 'watching');
    await waitUntil(() => sameScreens(player, spectator), undefined, () => 'the spectator never saw the town square');
    await waitUntil(() => spectator.evaluate(() => [...document.querySelectorAll('#reader-announcements p')]
      .some((announcement) => announcement.textContent.startsWith('Town Square\n'))), undefined, () => 'the town square was not announced');
    await spectator.screenshot({ path: artifactPath('web-spectator.png') });

    // The spectator's keys, from the page and straight to the socket, the
    // town square's quit among them, change nothing.
    const pushy = new WsPlayer(shared.gateway, { path: `/watch/socket?game=${game.id}`, headers: { Cookie: spectatorCookie } });
    await pushy.opened;
    await pushy.waitForText('Your choice, Wanderer?');
    // Two watchers on one link at most (the page and this one): a third is refused.
    const third = new WsPlayer(shared.gateway, { path: `/watch/socket?game=${game.id}`, headers: { Cookie: spectatorCookie } });
    assert.equal((await third.ended).code, 4429);
    const before = await pageRows(player);
    await spectator.keyboard.type('qfb');
    pushy.keys('q');
    pushy.keys('\x1b[A\r\x03');
    await sleep(1000);
    assert.deepEqual(await pageRows(player), before);
    assert.equal(shared.gateway.gamePids().length, 1);
    await player.bringToFront();

    // The rest of the journey: after each screen the player sees, how long
    // until the spectator sees the same cells.
    const lags = [];
    for (const step of journey) {
      await typeKeys(player, step.keys);
      await pageShows(player, step.shows);
      const shown = Date.now();
      await waitUntil(() => sameScreens(player, spectator), LAG_BOUND_MS, async () => {
        const differences = cellDifferences(await terminalCells(player), await terminalCells(spectator), { strict: true });
        return `${step.name}: the spectator's screen differs in ${differences.length} cells after ${LAG_BOUND_MS} ms: ${JSON.stringify(differences.slice(0, 3))}`;
      });
      lags.push({ name: step.name, ms: Date.now() - shown });
    }
    const sorted = lags.map((lag) => lag.ms).sort((a, b) => a - b);
    t.diagnostic(`spectator's lag behind the player, ms: median ${sorted[Math.floor(sorted.length / 2)]}, most ${sorted.at(-1)}; ${lags.map((lag) => `${lag.name} ${lag.ms}`).join(', ')}`);

    // The player quits: the spectators are told, and the list is empty.
    await typeKeys(player, [QUIT]);
    await pageState(player, 'ended');
    await pageState(spectator, 'ended');
    assert.equal(await spectator.$eval('#status', (status) => status.textContent), 'The game you were watching has ended.');
    assert.equal((await pushy.ended).code, 1000);
    assert.deepEqual(await listed(spectator), []);
    await spectator.goto(`${shared.gateway.origin}/watch`, { waitUntil: 'load' });
    await pageState(spectator, 'listing');
    assert.equal(await spectator.$eval('#no-games', (element) => element.hidden), false);
    const low = (await textContrasts(spectator)).filter((each) => each.ratio < 4.5);
    assert.deepEqual(low, []);

    // The game was recorded where the gateway keeps recordings.
    const recordings = fs.readdirSync(`${shared.gateway.state}/recordings/hero`);
    assert.equal(recordings.length, 1);
    assert.match(recordings[0], /^\d{4}-\d\d-\d\d-\d{6}-\d+-1\.rec$/);

    // A spectator removed by the admin is let in no more.
    const listing = () => fetch(`${shared.gateway.origin}/games`, { headers: { Cookie: spectatorCookie } }).then((response) => response.status);
    assert.equal(await listing(), 200);
    shared.gateway.admin('remove-spectator', 'eve');
    assert.equal(await listing(), 403);
  });
});
