// The game in a real browser: a player opens the link, creates a character,
// reaches the town square and a fight, and quits. Each screen is read cell
// by cell from the page's terminal and compared with the same keys played
// in tmux; the files the two runs leave must be the same.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, test } = require('node:test');

const { artifactPath } = require('./support/artifacts');
const { launchBrowser, openPage } = require('./support/browser');
const { GatewayProcess, frozenClockGame, temporaryFolder } = require('./support/gateway_process');
const { CREATION, pageShows, typeKeys } = require('./support/journey');
const { cellDifferences, terminalCells } = require('./support/pane_cells');
const { TmuxPane } = require('./support/tmux_pane');
const { waitUntil } = require('./support/waiting');

// The journey: a new character (each step's keys and the text its screen
// shows when ready), a fight run from, and quitting.
const JOURNEY = [
  ...CREATION,
  { keys: ['f'], shows: '(F)ight the ', name: 'encounter' },
  { keys: ['f'], shows: 'What do ya do?', name: 'fight' },
  { keys: ['r'], shows: 'Your choice, Wanderer?', name: 'town-square-after-running' },
  { keys: ['q'], shows: 'RETURNING TO THE MUNDANE WORLD...', name: 'farewell' },
];
const SCREENSHOTS = { 'town-square': 'web-town-square.png', fight: 'web-fight.png' };

let gateway;
let browser;
let tmux;
let tmuxFolder;
let failed = false;

before(async () => {
  const scratch = temporaryFolder('mossglen-web-game-');
  gateway = await GatewayProcess.start([`--game=${frozenClockGame(scratch)}`]);
  gateway.scratch = scratch;
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (tmux) tmux.close();
  if (gateway) {
    await gateway.stop();
    gateway.cleanUp(failed);
    if (!failed) fs.rmSync(gateway.scratch, { recursive: true, force: true });
  }
  if (tmuxFolder && !failed) fs.rmSync(tmuxFolder, { recursive: true, force: true });
});

function savedFiles(folder) {
  const files = {};
  for (const name of fs.readdirSync(folder).sort()) {
    if (fs.statSync(path.join(folder, name)).isFile() && !name.toLowerCase().includes('lock')) {
      files[name] = fs.readFileSync(path.join(folder, name), 'latin1');
    }
  }
  return files;
}

test('a character made in the browser: every screen cell by cell as in tmux, screenshots, the files after quitting', async (t) => {
  try {
    const player = gateway.addPlayer('wanderer');
    const page = await openPage(browser.browser, player.link);
    await waitUntil(() => page.evaluate(() => document.body.dataset.state === 'playing'));

    // The token is gone from the address bar and kept in a cookie the
    // page's scripts cannot read.
    assert.equal(page.url(), `${gateway.origin}/`);
    const cookies = await page.cookies();
    assert.equal(cookies.length, 1);
    assert.equal(cookies[0].name, 'mossglen_player');
    assert.equal(cookies[0].httpOnly, true);
    assert.equal(cookies[0].sameSite, 'Strict');
    assert.equal(await page.evaluate(() => document.cookie), '');
    // The whole grid shows, at a font that fits the window.
    const grid = await page.evaluate(() => {
      const screen = document.querySelector('.xterm-screen').getBoundingClientRect();
      return { cols: window.mossglenTerminal.cols, rows: window.mossglenTerminal.rows, bottom: screen.bottom, right: screen.right };
    });
    assert.deepEqual([grid.cols, grid.rows], [80, 25]);
    // Unless asked for, no screen-reader mode and, off a touch screen, no
    // bar of keys.
    assert.deepEqual(await page.evaluate(() => ({
      reader: window.mossglenTerminal.options.screenReaderMode,
      region: document.getElementById('reader-announcements'),
      keys: document.getElementById('phone-keys'),
    })), { reader: false, region: null, keys: null });
    assert.ok(grid.bottom <= 720 && grid.right <= 1000, `the grid overflows the window: ${JSON.stringify(grid)}`);

    // The browser's screens, step by step.
    const browserScreens = {};
    for (const step of JOURNEY) {
      await typeKeys(page, step.keys);
      await pageShows(page, step.shows);
      if (step.name) browserScreens[step.name] = await terminalCells(page);
      if (SCREENSHOTS[step.name]) await page.screenshot({ path: artifactPath(SCREENSHOTS[step.name]) });
    }
    await waitUntil(() => page.evaluate(() => document.body.dataset.state === 'ended'));
    assert.equal(await page.$eval('#status', (status) => status.textContent), 'The game has ended.');

    // The same keys in tmux, in a folder of its own.
    tmuxFolder = temporaryFolder('mossglen-web-tmux-');
    const tmuxGame = path.join(tmuxFolder, 'game');
    tmux = new TmuxPane(tmuxFolder, `LANG=C.UTF-8 LC_ALL=C.UTF-8 '${frozenClockGame(tmuxFolder)}' --folder='${tmuxGame}'`);
    const report = [];
    for (const step of JOURNEY) {
      for (const key of step.keys) {
        if (typeof key === 'string') tmux.type(key);
        else tmux.press(key.press);
      }
      await tmux.waitFor(step.shows);
      if (!step.name) continue;
      const differences = cellDifferences(tmux.cells(), browserScreens[step.name]);
      const strictly = cellDifferences(tmux.cells(), browserScreens[step.name], { strict: true }).length;
      report.push(`${step.name}: ${2000 - differences.length} of 2000 cells the same (${strictly} differ in an invisible colour)`);
      assert.deepEqual(differences.slice(0, 5), [], `${step.name}: the page differs from tmux in ${differences.length} cells`);
    }
    t.diagnostic(report.join('; '));

    // Both runs left the same files, and the player's folder is private.
    await waitUntil(() => gateway.gamePids().length === 0, 5000, () => 'the game did not end');
    const folder = gateway.folderOf('wanderer');
    assert.equal(fs.statSync(folder).mode & 0o777, 0o700);
    const files = savedFiles(folder);
    assert.deepEqual(Object.keys(files), ['PLAYER.DAT', 'PSAV.DAT', 'TIME.DAT', 'statz.dat']);
    assert.equal(files['PSAV.DAT'], '1\r\n');
    assert.match(files['PLAYER.DAT'], /^"Wanderer",1,1,/);
    assert.equal(files['TIME.DAT'], '"01-01-1980"\r\n');
    assert.deepEqual(files, savedFiles(tmuxGame));
  } catch (error) {
    failed = true;
    throw error;
  }
});
