// The page with its screen-reader mode on, in chromium, played by keyboard
// alone: the accessibility tree a reader sees holds the game's screen, each
// new screen is announced once in the polite live region (what the region
// received over the whole journey is counted), a key reads the screen
// again, the focus stays on the entry field, named by the prompt's row, and
// the page's own texts are readable (WCAG AA contrast).
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const { test } = require('node:test');

const { artifactPath } = require('./support/artifacts');
const { openPage, sharedGatewayAndBrowser } = require('./support/browser');
const { textContrasts } = require('./support/contrast');
const { JOURNEY, QUIT, pageRows, pageShows, pageState, typeKeys } = require('./support/journey');
const { waitUntil } = require('./support/waiting');

const shared = sharedGatewayAndBrowser();

// Runs in the page before its scripts: keeps every text the live region
// receives, in order.
function recordAnnouncements() {
  window.testAnnouncements = [];
  new MutationObserver((mutations) => {
    for (const mutation of mutations) {
      if (mutation.target.id !== 'reader-announcements') continue;
      for (const node of mutation.addedNodes) window.testAnnouncements.push(node.textContent);
    }
  }).observe(document, { childList: true, subtree: true });
}

const announcements = (page) => page.evaluate(() => window.testAnnouncements);

// Every name and value in the accessibility tree, and the focused node.
function treeTexts(node, texts = []) {
  if (node.name) texts.push(node.name);
  if (node.value) texts.push(String(node.value));
  for (const child of node.children || []) treeTexts(child, texts);
  return texts;
}
function focusedNode(node) {
  if (node.focused) return node;
  for (const child of node.children || []) {
    const found = focusedNode(child);
    if (found) return found;
  }
  return null;
}

test('screen-reader mode from its link: the tree, one announcement a screen, Alt+R, the focus, keyboard alone to the end', async (t) => {
  await shared.run(async () => {
    const player = shared.gateway.addPlayer('listener');
    const page = await shared.browser.browser.newPage();
    await page.setViewport({ width: 1000, height: 720 });
    await page.evaluateOnNewDocument(recordAnnouncements);
    const hash = player.link.indexOf('#');
    await page.goto(`${player.link.slice(0, hash)}?reader=on${player.link.slice(hash)}`, { waitUntil: 'load' });
    await pageState(page, 'playing');

    // The link turned the setting on, and the browser remembers it.
    assert.deepEqual(await page.evaluate(() => ({
      mode: window.mossglenTerminal.options.screenReaderMode,
      box: document.querySelector('#reader-setting input').checked,
      kept: localStorage.getItem('mossglen.screenReader'),
      address: location.href,
    })), { mode: true, box: true, kept: 'on', address: `${shared.gateway.origin}/` });

    const report = [];
    const heard = [];
    for (const step of JOURNEY) {
      const from = (await announcements(page)).length;
      await typeKeys(page, step.keys);
      await pageShows(page, step.shows);
      await waitUntil(async () => (await announcements(page)).slice(from).some((text) => text.includes(step.shows)), undefined,
        async () => `no announcement of ${JSON.stringify(step.shows)}; the region got ${JSON.stringify((await announcements(page)).slice(from))}`);
      heard.push({ step, from });

      if (step.name === 'town-square') {
        // The tree a reader walks holds the screen's rows as text.
        const tree = treeTexts(await page.accessibility.snapshot());
        fs.writeFileSync(artifactPath('web-reader-tree.json'), `${JSON.stringify(tree, null, 2)}\n`);
        for (const text of ['Town Square', '(F)ight Something', '(Q)uit this place!', 'Your choice, Wanderer?']) {
          assert.ok(tree.some((name) => name.includes(text)), `the accessibility tree lacks ${JSON.stringify(text)}: ${JSON.stringify(tree)}`);
        }
        // The focus is on the entry field, which the prompt's row names.
        const focused = focusedNode(await page.accessibility.snapshot({ interestingOnly: false }));
        assert.equal(focused?.name, 'Your choice, Wanderer?');
        // It holds nothing of the keys that led here.
        assert.ok(!focused.value, `the entry field holds ${JSON.stringify(focused.value)}`);
        assert.equal(await page.evaluate(() => document.activeElement === window.mossglenTerminal.textarea), true);
        await page.screenshot({ path: artifactPath('web-reader-town-square.png') });

        // Alt+R reads the whole screen once more, and the game gets no key.
        const before = (await announcements(page)).length;
        await page.keyboard.down('Alt');
        await page.keyboard.press('KeyR');
        await page.keyboard.up('Alt');
        await waitUntil(async () => (await announcements(page)).length === before + 1);
        const again = (await announcements(page))[before];
        assert.match(again, /^Town Square\n-=-=/);
        assert.ok(again.includes('(F,H,B,W,X,I,A,T,V,Q,? to redraw)\nYour choice, Wanderer?'), again);
        // Shift+Tab leaves the grid for the page's controls, Tab comes back.
        await page.keyboard.down('Shift');
        await page.keyboard.press('Tab');
        await page.keyboard.up('Shift');
        assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Watch the games being played');
        await page.keyboard.press('Tab');
        assert.equal(await page.evaluate(() => document.activeElement === window.mossglenTerminal.textarea), true);
        assert.ok((await pageRows(page)).some((row) => row.includes('Your choice, Wanderer?')));
        heard.at(-1).readAgain = before;
      }
    }
    await page.keyboard.type(QUIT);
    await pageState(page, 'ended');

    // Each screen of the journey was announced once: its text is in exactly
    // one of the announcements made while it was the step's screen.
    const all = await announcements(page);
    heard.forEach(({ step, from, readAgain }, index) => {
      const until = index + 1 < heard.length ? heard[index + 1].from : all.length;
      const own = all.slice(from, until).filter((text, at) => from + at !== readAgain);
      const times = own.filter((text) => text.includes(step.shows)).length;
      assert.equal(times, 1, `${step.name || step.shows}: announced ${times} times: ${JSON.stringify(own)}`);
      report.push(`${step.name || JSON.stringify(step.shows)}: ${own.length}`);
    });
    // Never a stray character: each announcement is a row or more.
    const tiny = all.filter((text) => text.trim().length < 4);
    assert.deepEqual(tiny, []);
    // The name typed is not read back: the reader echoes typed keys itself.
    assert.ok(!all.some((text) => text.trim() === 'Wanderer'), JSON.stringify(all));
    fs.writeFileSync(artifactPath('web-reader-announcements.json'), `${JSON.stringify(all, null, 2)}\n`);
    t.diagnostic(`${all.length} announcements over ${JOURNEY.length} screens and Alt+R; by step: ${report.join(', ')}`);

    // The page's own texts against their backgrounds.
    const contrasts = await textContrasts(page);
    assert.ok(contrasts.some((each) => each.text.startsWith('The game has ended.')), JSON.stringify(contrasts));
    const low = contrasts.filter((each) => each.ratio < 4.5);
    assert.deepEqual(low, []);
    t.diagnostic(`contrast: ${contrasts.map((each) => `${JSON.stringify(each.text)} ${each.ratio}`).join('; ')}`);
  });
});

test('the setting box turns the mode on and off, and off leaves the terminal as it is for everyone', async () => {
  await shared.run(async () => {
    const player = shared.gateway.addPlayer('switcher');
    const page = await openPage(shared.browser.browser, player.link);
    await pageState(page, 'playing');
    await pageShows(page, '<Press a key, bub>');
    const state = () => page.evaluate(() => ({
      mode: window.mossglenTerminal.options.screenReaderMode,
      region: document.getElementById('reader-announcements') !== null,
      kept: localStorage.getItem('mossglen.screenReader'),
      button: !document.getElementById('read-screen').hidden,
    }));
    // Remembered from the first test's link, in this browser's storage.
    assert.deepEqual(await state(), { mode: true, region: true, kept: 'on', button: true });
    // Off, by the keyboard: from the grid, back past the link and the
    // button to the box.
    for (let presses = 0; presses < 3; presses += 1) {
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
    }
    assert.equal(await page.evaluate(() => document.activeElement.type), 'checkbox');
    await page.keyboard.press('Space');
    assert.deepEqual(await state(), { mode: false, region: false, kept: null, button: false });
    assert.equal(await page.evaluate(() => window.mossglenTerminal.textarea.getAttribute('aria-label')), 'Terminal input');
    // The rows are hidden from the tree again, as before the mode existed.
    const tree = treeTexts(await page.accessibility.snapshot());
    assert.ok(!tree.some((name) => name.includes('<Press a key, bub>')), JSON.stringify(tree));
    // And on again.
    await page.keyboard.press('Space');
    assert.deepEqual(await state(), { mode: true, region: true, kept: 'on', button: true });
    await page.close();
  });
});
