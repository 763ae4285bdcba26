// The gateway's parts on their own: the players file, the cookie, the
// command line, the game's environment.
'use strict';

const assert = require('node:assert/strict');
const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');

const { playerCookie, setPlayerCookie, clearPlayerCookie } = require('../../web/lib/cookies');
const { parseCommandLine } = require('../../web/lib/command_line');
const { gameLaunch } = require('../../web/lib/game_launch');
const { Players, hashToken } = require('../../web/lib/players');
const { temporaryFolder } = require('./support/gateway_process');

test('players: a token is shown once, stored only as its hash, and stops working when the player is removed', () => {
  const folder = temporaryFolder('mossglen-web-units-');
  try {
    const players = new Players(path.join(folder, 'state'));
    const token = players.add('alice');
    assert.match(token, /^[A-Za-z0-9_-]{43}$/);
    const file = fs.readFileSync(players.file, 'utf8');
    assert.ok(!file.includes(token), 'the token itself is not in the file');
    assert.ok(file.includes(hashToken(token)));
    assert.equal(fs.statSync(players.file).mode & 0o777, 0o600);
    assert.equal(fs.statSync(players.stateFolder).mode & 0o777, 0o700);
    assert.equal(players.nameOf(token), 'alice');
    const other = players.add('bob');
    assert.notEqual(other, token);
    assert.deepEqual(players.names(), ['alice', 'bob']);
    assert.equal(players.folderOf('bob'), path.join(folder, 'state', 'games', 'bob'));
    assert.throws(() => players.add('alice'), /already a player named alice/);
    assert.equal(players.remove('alice'), true);
    assert.equal(players.remove('alice'), false);
    assert.equal(players.nameOf(token), null);
    assert.equal(players.nameOf(other), 'bob');
    assert.deepEqual(fs.readdirSync(players.stateFolder), ['players.json'], 'no temporary file left');
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

test('players: names that could leave the games folder or read badly are refused; odd tokens match nobody', () => {
  const folder = temporaryFolder('mossglen-web-units-');
  try {
    const players = new Players(folder);
    // The same refusal as the SSH host's (host/mossglen-check-name).
    const refusal = "a name is 1 to 32 of a-z, 0-9, _ and -, starting with a-z or 0-9.";
    for (const name of ['', '..', '../x', 'a/b', '.hidden', 'Alice', '_x', 'a b', 'x'.repeat(33), '-dash', 'é', 'a\0b', 'a\nb']) {
      assert.throws(() => players.add(name), { message: refusal }, JSON.stringify(name));
    }
    players.add('ok_name-1');
    players.add('x'.repeat(32));
    for (const token of [undefined, null, '', 'short', 'A'.repeat(44), `${'A'.repeat(42)}=`, {}]) {
      assert.equal(players.nameOf(token), null, JSON.stringify(token));
    }
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

test('cookie: found among others, HttpOnly and SameSite=Strict, Secure behind TLS', () => {
  const cases = [
    [undefined, null],
    ['', null],
    ['other=1', null],
    ['mossglen_player=abc', 'abc'],
    ['a=1; mossglen_player=abc; b=2', 'abc'],
    ['xmossglen_player=abc', null],
    ['mossglen_player=', ''],
  ];
  for (const [header, expected] of cases) assert.equal(playerCookie(header), expected, String(header));
  assert.equal(setPlayerCookie('T', false), 'mossglen_player=T; Max-Age=31536000; Path=/; HttpOnly; SameSite=Strict');
  assert.equal(setPlayerCookie('T', true), 'mossglen_player=T; Max-Age=31536000; Path=/; HttpOnly; SameSite=Strict; Secure');
  assert.equal(clearPlayerCookie(false), 'mossglen_player=; Max-Age=0; Path=/; HttpOnly; SameSite=Strict');
});

test('command line: commands, options and refusals', () => {
  const serve = parseCommandLine(['serve', '--port=0', '--listen=::1', '--origin=https://games.example.org/path', '--state=/srv/x', '--max-per-player=1']);
  assert.equal(serve.command, 'serve');
  assert.equal(serve.options.port, 0);
  assert.equal(serve.options.host, '::1');
  assert.deepEqual(serve.options.origins, ['https://games.example.org']);
  assert.equal(serve.options.stateFolder, '/srv/x');
  assert.equal(serve.options.maxPerPlayer, 1);
  assert.equal(parseCommandLine(['add-player', 'alice', '--url=https://g.example/']).options.url, 'https://g.example');
  for (const [argv, message] of [
    [[], /no command/],
    [['play'], /unknown command play/],
    [['serve', 'extra'], /takes no NAME/],
    [['add-player'], /takes one NAME/],
    [['serve', '--port=eighty'], /--port takes a whole number/],
    [['serve', '--max-message-bytes=0'], /--max-message-bytes takes a whole number of at least 1/],
    [['serve', '--colour=on'], /unknown option --colour/],
    [['serve', '-p'], /unknown option -p/],
  ]) {
    assert.throws(() => parseCommandLine(argv), message, JSON.stringify(argv));
  }
});

test("the game's launch: its folder, a 256-colour xterm with a UTF-8 locale, none of the gateway's variables", () => {
  process.env.MOSSGLEN_WEB_SECRET = 'not for the game';
  const launch = gameLaunch('/usr/games/mossglen', '/srv/state/games/alice');
  delete process.env.MOSSGLEN_WEB_SECRET;
  assert.equal(launch.file, '/usr/games/mossglen');
  assert.deepEqual(launch.args, ['--folder=/srv/state/games/alice']);
  assert.deepEqual(Object.keys(launch.env).sort(), ['HOME', 'LANG', 'LC_ALL', 'PATH', 'TERM']);
  assert.equal(launch.env.TERM, 'xterm-256color');
  assert.equal(launch.env.LC_ALL, 'C.UTF-8');
});

test('serve stops at the start when the game cannot be run', () => {
  const folder = temporaryFolder('mossglen-web-units-');
  try {
    const gateway = path.join(__dirname, '..', '..', 'web', 'bin', 'mossglen-web');
    for (const game of [path.join(folder, 'missing'), folder, 'no-such-game-in-path']) {
      const run = spawnSync(process.execPath, [gateway, 'serve', `--state=${folder}`, '--port=0', `--game=${game}`], { encoding: 'utf8', timeout: 10000 });
      assert.equal(run.status, 1, game);
      assert.equal(run.stderr, `mossglen-web: the game ${game} is not a program that can be run (see --game)\n`);
    }
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

test("a missing npm package is named with what installs it; node-pty's write queue is checked, not assumed", () => {
  const { requirePackage } = require('../../web/lib/packages');
  assert.throws(() => requirePackage('mossglen-no-such-package'), {
    message:
      'the npm package mossglen-no-such-package is not installed: run scripts/install-web-deps.sh, ' +
      'which installs what web/package-lock.json pins into web/node_modules',
  });
  const { writeQueueOf, checkWriteQueue } = require('../../web/lib/game_session');
  assert.doesNotThrow(checkWriteQueue);  // the node-pty the lock file pins has it
  assert.deepEqual(writeQueueOf({ _writeStream: { _writeQueue: [] } }), []);
  for (const renamed of [{}, { _writeStream: {} }, { _writeStream: { _writeQueue: 'not a queue' } }]) {
    assert.throws(() => writeQueueOf(renamed), /^Error: node-pty [0-9.]+ has no write queue at _writeStream\._writeQueue, which the key limit reads; install the node-pty that web\/package-lock.json pins/);
  }
});

test('players: admin commands run at the same moment each keep their change', async () => {
  const folder = temporaryFolder('mossglen-web-units-');
  try {
    const gateway = path.join(__dirname, '..', '..', 'web', 'bin', 'mossglen-web');
    const state = path.join(folder, 'state');
    const names = Array.from({ length: 12 }, (_, i) => `player${i}`);
    const runs = names.map((name) => new Promise((resolve) => {
      const child = spawn(process.execPath, [gateway, 'add-player', name, `--state=${state}`], { stdio: ['ignore', 'pipe', 'pipe'] });
      let output = '';
      child.stdout.on('data', (chunk) => { output += chunk; });
      child.on('close', (status) => resolve({ name, status, link: output.trim() }));
    }));
    const players = new Players(state);
    for (const { name, status, link } of await Promise.all(runs)) {
      assert.equal(status, 0, `add-player ${name}`);
      assert.equal(players.nameOf(link.slice(link.indexOf('#') + 1)), name, `the link printed for ${name} lets ${name} in`);
    }
    assert.deepEqual(players.names(), [...names].sort());
    const removed = spawnSync(process.execPath, [gateway, 'remove-player', 'player3', `--state=${state}`], { encoding: 'utf8' });
    assert.equal(removed.status, 0, removed.stderr);
    assert.ok(!players.names().includes('player3'));
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
