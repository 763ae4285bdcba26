// Debian's chromium, headless, driven by puppeteer-core: no browser is
// downloaded. Each test gets a fresh profile folder, removed with the
// browser, which is stopped by its pid if it does not close.
'use strict';

const fs = require('node:fs');
const { requirePackage } = require('../../../web/lib/packages');
const puppeteer = requirePackage('puppeteer-core');

const { temporaryFolder } = require('./gateway_process');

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

module.exports = { launchBrowser, openPage };
