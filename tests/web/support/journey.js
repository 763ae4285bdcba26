// A new player's whole journey in the page, with the game's clock stopped
// (frozenClockGame): creation, the town square, a fight won and the next
// one run from, a deposit at the bank, and quitting. Each step's keys and
// the text its screen shows when ready; a key is typed as it stands, and
// { press } names a key.
'use strict';

const { rowsText, terminalCells } = require('./pane_cells');
const { waitUntil } = require('./waiting');

// A new character, up to the town square.
const CREATION = [
  { keys: [], shows: '<Press a key, bub>' },
  { keys: ['y'], shows: "What's your name bub?" },
  { keys: ['Wanderer', { press: 'Enter' }], shows: 'Wanderer? Are you sure?' },
  { keys: ['y'], shows: 'Your sex is...  (F/M)' },
  { keys: ['m'], shows: 'Ya got 3 tries for stats. Ya want these?' },
  { keys: ['y'], shows: '<MORE>', name: 'weather' },
  { keys: [' '], shows: "Wanderer's Stats", name: 'stats' },
  { keys: ['x'], shows: 'Your choice, Wanderer?', name: 'town-square' },
];
const JOURNEY = [
  ...CREATION,
  { keys: ['f'], shows: '(F)ight the Nixie', name: 'encounter' },
  { keys: ['f'], shows: 'What do ya do?', name: 'fight' },
  { keys: ['a'], shows: 'You have killed Nixie!', name: 'victory' },
  { keys: [' '], shows: '(F)ight the Sprite', name: 'next-encounter' },
  { keys: ['r'], shows: 'Your choice, Wanderer?', name: 'town-square-again' },
  { keys: ['b'], shows: "'Can I help you?' asks a young clerk.", name: 'bank' },
  { keys: ['d'], shows: 'How much of your 519 would you like to deposit?', name: 'deposit' },
  { keys: ['1', { press: 'Enter' }], shows: 'Done!', name: 'deposited' },
  { keys: [' '], shows: "'Can I help you?' asks a young clerk.", name: 'bank-again' },
  { keys: ['l'], shows: 'Your choice, Wanderer?', name: 'town-square-last' },
];
// The last key: the game ends and the page says so.
const QUIT = 'q';

async function pageRows(page) {
  return rowsText(await terminalCells(page));
}

function pageShows(page, text) {
  return waitUntil(async () => (await pageRows(page)).some((row) => row.includes(text)), undefined,
    async () => `the page never showed ${JSON.stringify(text)}:\n${(await pageRows(page)).join('\n')}`);
}

function pageState(page, state) {
  return waitUntil(() => page.evaluate((wanted) => document.body.dataset.state === wanted, state), undefined,
    async () => `the page's state stayed ${await page.evaluate(() => document.body.dataset.state)}, not ${state}`);
}

// Types a step's keys on the page's keyboard.
async function typeKeys(page, keys) {
  for (const key of keys) {
    if (typeof key === 'string') await page.keyboard.type(key);
    else await page.keyboard.press(key.press);
  }
}

module.exports = { CREATION, JOURNEY, QUIT, pageRows, pageShows, pageState, typeKeys };
