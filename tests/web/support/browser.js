// Debian's chromium, headless, driven by puppeteer-core: no browser is
// downloaded. Each test gets a fresh profile folder, removed with the
// browser, which is stopped by its pid if it does not close.
'use strict';

const fs = require('node:fs');
const { after, before } = require('node:test');
const { requirePackage } = require('../../../web/lib/packages');
const puppeteer = requirePackage('puppeteer-core');

const { GatewayProcess, frozenClockGame, temporaryFolder } = require('./gateway_process');

const CHROMIUM = process.env.MOSSGLEN_CHROMIUM || '/usr/bin/chromium';

async function launchBrowser() {
  const profile = temporaryFolder('mossglen-web-chromium-');
  const args = [
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--user-data-dir=${profile}`,
  ];
  // Chromium's sandbox does not start as root.
  if (process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args, userDataDir: profile });
  const pid = browser.process().pid;
  return {
    browser,
    async close() {
      try {
        await Promise.race([browser.close(), new Promise((_, reject) => setTimeout(() => reject(new Error('slow')), 10000))]);
      } catch {
        try { process.kill(pid, 'SIGKILL'); } catch { /* gone */ }
      }
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A page of 80 x 25 cells at a comfortable size.
async function openPage(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 720 });
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

// One gateway, serving the game with its clock stopped, and one browser for
// all the tests of a file, started before them and stopped after them; the
// gateway's folders are kept when a test failed. A test runs its body with
// `shared.run(body)`, which notes a failure.
function sharedGatewayAndBrowser() {
  const shared = {
    gateway: null,
    browser: null,
    failed: false,
    async run(body) {
      try {
        await body();
      } catch (error) {
        shared.failed = true;
        throw error;
      }
    },
  };
  let scratch;
  before(async () => {
    scratch = temporaryFolder('mossglen-web-clock-');
    shared.gateway = await GatewayProcess.start([`--game=${frozenClockGame(scratch)}`]);
    shared.browser = await launchBrowser();
  });
  after(async () => {
    if (shared.browser) await shared.browser.close();
    if (shared.gateway) {
      await shared.gateway.stop();
      shared.gateway.cleanUp(shared.failed);
    }
    if (!shared.failed) fs.rmSync(scratch, { recursive: true, force: true });
  });
  return shared;
}

module.exports = { launchBrowser, openPage, sharedGatewayAndBrowser };
