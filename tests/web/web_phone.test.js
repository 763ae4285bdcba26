// The page on a phone, in chromium's device emulation, upright (390 x 844)
// and on its side (844 x 390): the grid uses the width it has (on its side
// it fills the screen; upright the page suggests turning the phone), a tap
// on the grid opens the keyboard (the focus goes to the terminal's entry
// field), and the whole journey is played with touches: letters from the
// soft keyboard's text input, Esc, Backspace and Enter from the page's bar
// of keys, and one of the keys the screen asks for from the bar too.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const { test } = require('node:test');

const { requirePackage } = require('../../web/lib/packages');

const { artifactPath } = require('./support/artifacts');
const { sharedGatewayAndBrowser } = require('./support/browser');
const { textContrasts } = require('./support/contrast');
const { JOURNEY, QUIT, pageShows, pageState } = require('./support/journey');
const { waitUntil } = require('./support/waiting');

const { KnownDevices } = requirePackage('puppeteer-core');

const shared = sharedGatewayAndBrowser();

// Where things stand on the page, in CSS pixels.
function layout(page) {
  return page.evaluate(() => {
    const box = (element) => {
      if (!element || element.getClientRects().length === 0) return null;
      const { left, top, width, height } = element.getBoundingClientRect();
      return { left, top, width, height };
    };
    return {
      window: { width: innerWidth, height: innerHeight },
      grid: box(document.querySelector('#terminal .xterm-screen')),
      keys: box(document.getElementById('phone-keys')),
      hint: box(document.getElementById('turn-hint')),
      fontSize: window.mossglenTerminal.options.fontSize,
      keyNames: [...document.querySelectorAll('#phone-keys .fixed-keys button')].map((button) => button.dataset.key),
    };
  });
}

const onTheEntryField = (page) => page.evaluate(() => document.activeElement === window.mossglenTerminal.textarea);

async function tapElement(page, selector) {
  const element = await page.$(selector);
  assert.ok(element, `nothing on the page is ${selector}`);
  const { x, y, width, height } = await element.boundingBox();
  await page.touchscreen.tap(x + width / 2, y + height / 2);
}

const tapKey = (page, name) => tapElement(page, `#phone-keys button[data-key="${name}"]`);

// Letters as a phone's keyboard gives them: text input, with no key event.
async function softKeyboard(page, text) {
  for (const character of text) await page.keyboard.sendCharacter(character);
}

const ORIENTATIONS = [
  { name: 'upright', device: 'iPhone 12 Pro', size: [390, 844] },
  { name: 'on its side', device: 'iPhone 12 Pro landscape', size: [844, 390] },
];

for (const orientation of ORIENTATIONS) {
  test(`a phone ${orientation.name}: the grid's size, a tap for the keyboard, the journey by touch and the bar of keys`, async (t) => {
    await shared.run(async () => {
      const player = shared.gateway.addPlayer(orientation.name === 'upright' ? 'upright' : 'sideways');
      const page = await shared.browser.browser.newPage();
      await page.emulate(KnownDevices[orientation.device]);
      await page.goto(player.link, { waitUntil: 'load' });
      await pageState(page, 'playing');
      await pageShows(page, '<Press a key, bub>');

      const placed = await layout(page);
      assert.deepEqual([placed.window.width, placed.window.height], orientation.size);
      assert.deepEqual(placed.keyNames, ['Escape', 'Enter', 'Backspace']);
      const { grid } = placed;
      assert.ok(grid.left >= 0 && grid.top >= 0 && grid.left + grid.width <= placed.window.width + 0.5 &&
        grid.top + grid.height <= placed.window.height + 0.5, `the grid is not all on the screen: ${JSON.stringify(placed)}`);
      if (orientation.name === 'upright') {
        // The width is what limits the grid: all of it is used; the hint
        // suggests turning the phone; the keys are below the grid.
        assert.ok(grid.width >= 0.95 * placed.window.width, `the grid leaves the width unused: ${JSON.stringify(placed)}`);
        assert.ok(placed.hint && /Turn your phone/.test(await page.$eval('#turn-hint', (hint) => hint.textContent)));
        assert.ok(placed.keys.top >= grid.top + grid.height);
      } else {
        // On its side the grid fills the screen beside the bar of keys.
        assert.equal(placed.hint, null);
        assert.ok(grid.width >= 0.9 * (placed.window.width - placed.keys.width), `the grid leaves the width unused: ${JSON.stringify(placed)}`);
        assert.ok(grid.height >= 0.85 * placed.window.height, `the grid leaves the height unused: ${JSON.stringify(placed)}`);
      }
      t.diagnostic(`${orientation.name}: window ${orientation.size.join('x')}, grid ${Math.round(grid.width)}x${Math.round(grid.height)} at font ${placed.fontSize}px, keys ${Math.round(placed.keys.width)}x${Math.round(placed.keys.height)}`);

      // Nothing has the focus until the grid is tapped.
      await page.evaluate(() => document.activeElement.blur());
      assert.equal(await onTheEntryField(page), false);
      await tapElement(page, '#terminal .xterm-screen');
      assert.equal(await onTheEntryField(page), true);

      for (const step of JOURNEY) {
        if (step.shows === 'Wanderer? Are you sure?') {
          // Esc erases the line typed so far, Backspace the last letter.
          await softKeyboard(page, 'Nobody');
          await pageShows(page, 'Nobody');
          await tapKey(page, 'Escape');
          await softKeyboard(page, 'Wanderex');
          await pageShows(page, 'Wanderex');
          await tapKey(page, 'Backspace');
          await softKeyboard(page, 'r');
          await tapKey(page, 'Enter');
        } else if (step.name === 'encounter') {
          // The town square's own keys are on the bar: its F.
          await waitUntil(() => page.$('#phone-keys .screen-keys button[data-key="F"]'));
          await tapKey(page, 'F');
        } else {
          for (const key of step.keys) {
            if (typeof key === 'string') await softKeyboard(page, key);
            else await tapKey(page, key.press);
          }
        }
        await pageShows(page, step.shows);
        if (step.name === 'town-square') {
          const letters = () => page.$$eval('#phone-keys .screen-keys button', (buttons) => buttons.map((button) => button.textContent).join(''));
          await waitUntil(async () => (await letters()) === 'FHBWXIATVQ?', undefined, async () => `the bar's letters are ${await letters()}`);
          await page.screenshot({ path: artifactPath(`web-phone-${orientation.name === 'upright' ? 'portrait' : 'landscape'}.png`) });
        }
        // Every key on the bar left the focus, and the keyboard, where it was.
        assert.equal(await onTheEntryField(page), true, `the focus left the terminal at ${step.shows}`);
      }
      await softKeyboard(page, QUIT);
      await pageState(page, 'ended');
      const saved = fs.readFileSync(`${shared.gateway.folderOf(player.name)}/PLAYER.DAT`, 'latin1');
      assert.match(saved, /^"Wanderer",/);
      const low = (await textContrasts(page)).filter((each) => each.ratio < 4.5);
      assert.deepEqual(low, []);
      await page.close();
    });
  });
}
