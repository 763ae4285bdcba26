// The gateway as installed: `cmake --install` of the build with the web
// component into a scratch prefix, then the installed command adds a player
// and serves the installed game to a WebSocket client, with only the npm
// files the install rules chose.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync, spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');

const { temporaryFolder } = require('./support/gateway_process');
const { waitUntil } = require('./support/waiting');
const { WsPlayer } = require('./support/ws_player');

test('the installed command serves the installed game', async () => {
  const build = process.env.MOSSGLEN_BUILD_DIR;
  assert.ok(build && fs.existsSync(build), 'MOSSGLEN_BUILD_DIR names the build folder');
  const prefix = temporaryFolder('mossglen-web-installed-');
  let failed = true;
  let server;
  try {
    execFileSync('cmake', ['--install', build, '--prefix', prefix], { stdio: 'ignore' });
    execFileSync('cmake', ['--install', build, '--component', 'web', '--prefix', prefix], { stdio: 'ignore' });
    const command = path.join(prefix, 'bin', 'mossglen-web');
    // Nothing of the source tree's node_modules is in reach.
    const environment = { PATH: process.env.PATH, HOME: prefix };
    const state = path.join(prefix, 'state');
    const link = execFileSync(command, ['add-player', 'alice', `--state=${state}`], { env: environment, encoding: 'utf8' }).trim();
    assert.match(link, /^http:\/\/127\.0\.0\.1:8080\/#[A-Za-z0-9_-]{43}$/);
    server = spawn(command, ['serve', `--state=${state}`, '--port=0'], { env: environment, stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    server.stdout.on('data', (chunk) => { output += chunk; });
    server.stderr.on('data', (chunk) => { output += chunk; });
    await waitUntil(() => /listening on 127\.0\.0\.1:\d+/.test(output), 10000, () => output);
    const port = Number(/listening on 127\.0\.0\.1:(\d+)/.exec(output)[1]);
    const gateway = { port, origin: `http://127.0.0.1:${port}` };
    const page = await (await fetch(`${gateway.origin}/xterm.js`)).text();
    assert.ok(page.length > 100000, 'the terminal emulator is served');
    // The link, used up as the page does, becomes the cookie.
    const exchange = await fetch(`${gateway.origin}/session`, { method: 'POST', headers: { Origin: gateway.origin }, body: link.slice(link.indexOf('#') + 1) });
    assert.equal(exchange.status, 204, await exchange.text());
    const token = /^mossglen_player=([A-Za-z0-9_-]{43});/.exec(exchange.headers.get('set-cookie'))[1];
    const client = new WsPlayer(gateway, { token });
    await client.waitForText('Press a key, bub');
    assert.match(output, /alice from 127\.0\.0\.1: connected; game pid (\d+)/);
    const pid = /game pid (\d+)/.exec(output)[1];
    assert.equal(fs.readlinkSync(`/proc/${pid}/exe`), path.join(prefix, 'games', 'mossglen'));
    client.close();
    await waitUntil(() => output.includes('ended with status 129'), 5000, () => output);
    server.kill('SIGTERM');
    await new Promise((resolve) => server.on('exit', resolve));
    assert.equal(server.exitCode, 0);
    failed = false;
  } finally {
    if (server && server.exitCode === null) server.kill('SIGKILL');
    if (!failed) fs.rmSync(prefix, { recursive: true, force: true });
  }
});
