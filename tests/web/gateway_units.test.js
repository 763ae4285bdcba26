// The gateway's parts on their own: the players file, the cookie, the
// command line, the game's environment, the sign-up caps, the client's
// address, the recordings spectators watch.
'use strict';

const assert = require('node:assert/strict');
const { spawn, spawnSync } = require('node:child_process');
const { EventEmitter } = require('node:events');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');

const { ConnectionBounds } = require('../../web/lib/connection_bounds');
const { playerCookie, setPlayerCookie } = require('../../web/lib/cookies');
const { parseCommandLine } = require('../../web/lib/command_line');
const { gameLaunch } = require('../../web/lib/game_launch');
const { Gateway } = require('../../web/lib/gateway');
const { Players, hashToken, MAX_SESSIONS } = require('../../web/lib/players');
const { SignUpCaps } = require('../../web/lib/sign_up');
const { KEPT_RECORDINGS, Spectators, recordingName } = require('../../web/lib/watchers');
const { temporaryFolder } = require('./support/gateway_process');

test('players: a token is shown once, stored only as its hash, and stops working when the player is removed', () => {
  const folder = temporaryFolder('mossglen-web-units-');
  try {
    const players = new Players(path.join(folder, 'state'));
    const link = players.add('alice');
    assert.match(link, /^[A-Za-z0-9_-]{43}$/);
    const { name, session: token } = players.useLink(link);
    assert.equal(name, 'alice');
    const file = fs.readFileSync(players.file, 'utf8');
    for (const secret of [link, token]) {
      assert.ok(!file.includes(secret), 'the token itself is not in the file');
      assert.ok(file.includes(hashToken(secret)) || secret === link);
    }
    assert.equal(fs.statSync(players.file).mode & 0o777, 0o600);
    assert.equal(fs.statSync(players.stateFolder).mode & 0o777, 0o700);
    assert.equal(players.nameOf(token), 'alice');
    const other = players.useLink(players.add('bob')).session;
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

test('players: a link is good for one exchange; a new link stops the old one and keeps the sessions', () => {
  const folder = temporaryFolder('mossglen-web-units-');
  try {
    const players = new Players(folder);
    const first = players.add('carol');
    assert.equal(players.nameOf(first), null, 'a link is no session');
    const { session } = players.useLink(first);
    assert.equal(players.useLink(first), null, 'used up');
    assert.equal(players.nameOfLink(first), null);
    const second = players.newLink('carol');
    const third = players.newLink('carol');
    assert.equal(players.useLink(second), null, 'replaced by the third');
    const later = players.useLink(third).session;
    assert.deepEqual([players.nameOf(session), players.nameOf(later)], ['carol', 'carol']);
    assert.throws(() => players.newLink('nobody'), /there is no player named nobody/);
    // Each exchange adds a session; the oldest go beyond the bound.
    const sessions = [];
    for (let i = 0; i < MAX_SESSIONS + 2; i += 1) sessions.push(players.useLink(players.newLink('carol')).session);
    assert.equal(players.nameOf(session), null);
    assert.deepEqual(sessions.slice(-MAX_SESSIONS).map((each) => players.nameOf(each)), Array(MAX_SESSIONS).fill('carol'));
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

test('players: a token of a players file from before links were used up is a session, and a link once', () => {
  const folder = temporaryFolder('mossglen-web-units-');
  try {
    const players = new Players(folder);
    const legacy = 'L'.repeat(43);
    fs.writeFileSync(players.file, JSON.stringify({ players: { dave: { tokenHash: hashToken(legacy), added: '2026-01-01T00:00:00.000Z' } } }));
    assert.equal(players.nameOf(legacy), 'dave', 'the cookies browsers hold go on working');
    const { session } = players.useLink(legacy);
    assert.equal(players.useLink(legacy), null);
    assert.deepEqual([players.nameOf(legacy), players.nameOf(session)], ['dave', 'dave']);
    players.newLink('dave');
    assert.deepEqual([players.nameOf(legacy), players.nameOf(session)], [null, 'dave'], 'a new link ends the old token as a session too');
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
});

test('command line: commands, options and refusals', () => {
  const serve = parseCommandLine(['serve', '--port=0', '--listen=::1', '--origin=https://games.example.org/path', '--state=/srv/x', '--max-per-address=3',
    '--trusted-proxy=127.0.0.1', '--trusted-proxy=::1', '--idle-seconds=4', '--ping-seconds=5']);
  assert.equal(serve.command, 'serve');
  assert.equal(serve.options.port, 0);
  assert.equal(serve.options.host, '::1');
  assert.deepEqual(serve.options.origins, ['https://games.example.org']);
  assert.equal(serve.options.stateFolder, '/srv/x');
  assert.deepEqual([serve.options.maxPerAddress, serve.options.idleSeconds, serve.options.pingSeconds], [3, 4, 5]);
  assert.deepEqual(serve.options.trustedProxies, ['127.0.0.1', '::1']);
  assert.equal(parseCommandLine(['new-link', 'alice']).name, 'alice');
  assert.equal(parseCommandLine(['serve', '--max-per-player=2']).options.maxPerPlayer, 2, 'an old command line still starts');
  const bounds = parseCommandLine(['serve', '--game-idle-limit=0', '--max-recording-bytes=1000']).options;
  assert.equal(bounds.gameIdleLimit, 0);
  assert.equal(bounds.maxRecordingBytes, 1000);
  assert.throws(() => parseCommandLine(['serve', '--game-idle-limit=86401']), /--game-idle-limit takes a whole number of at most 86400/);
  assert.equal(parseCommandLine(['add-player', 'alice', '--url=https://g.example/']).options.url, 'https://g.example');
  for (const [argv, message] of [
    [[], /no command/],
    [['play'], /unknown command play/],
    [['serve', 'extra'], /takes no NAME/],
    [['add-player'], /takes one NAME/],
    [['add-spectator'], /takes one NAME/],
    [['list-spectators', 'eve'], /takes no NAME/],
    [['serve', '--port=eighty'], /--port takes a whole number/],
    [['serve', '--max-message-bytes=0'], /--max-message-bytes takes a whole number of at least 1/],
    [['serve', '--idle-seconds=0'], /--idle-seconds takes a whole number of at least 1/],
    [['serve', '--ping-seconds=0'], /--ping-seconds takes a whole number of at least 1/],
    [['end-game'], /takes one NAME/],
    [['playing', 'alice'], /takes no NAME/],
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
  const recorded = gameLaunch('/usr/games/mossglen', '/srv/state/games/alice', '/srv/state/recordings/alice/1.rec');
  assert.deepEqual(recorded.args, ['--folder=/srv/state/games/alice', '--record=/srv/state/recordings/alice/1.rec']);
  const bounded = gameLaunch('/usr/games/mossglen', '/srv/state/games/alice', '/srv/state/recordings/alice/1.rec',
    { idleLimitSeconds: 3600, maxRecordingBytes: 8388608 });
  assert.deepEqual(bounded.args, ['--folder=/srv/state/games/alice', '--record=/srv/state/recordings/alice/1.rec',
    '--max-recording=8388608', '--idle-limit=3600']);
  // A bound of 0 is none; a recording's bound goes only with a recording.
  assert.deepEqual(gameLaunch('/g', '/f', undefined, { idleLimitSeconds: 0, maxRecordingBytes: 100 }).args, ['--folder=/f']);
  const { databaseGameLaunch } = require('../../web/lib/game_launch');
  assert.deepEqual(databaseGameLaunch('/g', 'service=games', 'alice', '/s', '/r.rec', { idleLimitSeconds: 60 }).args,
    ['--store=service=games', '--player=alice', '--record=/r.rec', '--idle-limit=60']);
});

test("recordings: a new file for each game, in the player's private folder, the newest kept", () => {
  const folder = temporaryFolder('mossglen-web-units-');
  try {
    const spectators = new Spectators({ options: { stateFolder: folder }, sessions: new Set() });
    const first = spectators.recordingFor('alice');
    assert.equal(path.dirname(first), path.join(folder, 'recordings', 'alice'));
    assert.equal(fs.statSync(path.dirname(first)).mode & 0o777, 0o700);
    assert.notEqual(spectators.recordingFor('alice'), first, 'two games started in one second');
    // Names sort as the games started.
    assert.ok(recordingName(new Date('2026-12-24T09:05:07Z'), 1) < recordingName(new Date('2026-12-24T10:00:00Z'), 1));
    assert.match(recordingName(new Date('2026-12-24T09:05:07Z'), 3), /^2026-12-24-090507-\d+-3\.rec$/);
    // Past the bound, the oldest go; other files stay.
    const recordings = path.dirname(first);
    const old = Array.from({ length: KEPT_RECORDINGS + 5 }, (_, i) => `2020-01-01-0000${String(i).padStart(2, '0')}-1-1.rec`);
    for (const name of [...old, 'notes.txt']) fs.writeFileSync(path.join(recordings, name), '');
    const next = spectators.recordingFor('alice');
    fs.writeFileSync(next, '');
    const kept = fs.readdirSync(recordings).filter((name) => name.endsWith('.rec')).sort();
    assert.equal(kept.length, KEPT_RECORDINGS);
    assert.equal(kept.at(-1), path.basename(next));
    assert.deepEqual(kept.slice(0, KEPT_RECORDINGS - 1), old.slice(-(KEPT_RECORDINGS - 1)));
    assert.ok(fs.existsSync(path.join(recordings, 'notes.txt')));
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

test("spectators: add-spectator prints a link to the list, whose token lets nobody play", () => {
  const folder = temporaryFolder('mossglen-web-units-');
  try {
    const gateway = path.join(__dirname, '..', '..', 'web', 'bin', 'mossglen-web');
    const admin = (...args) => spawnSync(process.execPath, [gateway, ...args, `--state=${folder}`, '--url=https://g.example'], { encoding: 'utf8' });
    const added = admin('add-spectator', 'eve');
    assert.equal(added.status, 0, added.stderr);
    assert.match(added.stdout, /^https:\/\/g\.example\/watch#[A-Za-z0-9_-]{43}\n$/);
    const token = added.stdout.trim().split('#')[1];
    assert.equal(new Players(folder, 'spectators.json').nameOfLink(token), 'eve');
    assert.equal(new Players(folder).nameOf(token), null);
    assert.equal(admin('list-spectators').stdout, 'eve\n');
    assert.equal(admin('list-players').stdout, '');
    assert.equal(admin('remove-spectator', 'eve').status, 0);
    assert.equal(admin('remove-spectator', 'eve').stderr, 'mossglen-web: there is no spectator named eve\n');
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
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
      assert.equal(players.nameOfLink(link.slice(link.indexOf('#') + 1)), name, `the link printed for ${name} lets ${name} in`);
    }
    assert.deepEqual(players.names(), [...names].sort());
    const removed = spawnSync(process.execPath, [gateway, 'remove-player', 'player3', `--state=${state}`], { encoding: 'utf8' });
    assert.equal(removed.status, 0, removed.stderr);
    assert.ok(!players.names().includes('player3'));
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

test('sign-up caps: per hour in all and per address a day, as time goes by', () => {
  const caps = new SignUpCaps({ perHour: 2, perAddress: 2 });
  const start = Date.parse('2026-12-24T12:00:00Z');
  const minutes = (n) => start + n * 60 * 1000;
  assert.equal(caps.refusal('a', minutes(0)), null);
  caps.signedUp('a', minutes(0));
  caps.signedUp('b', minutes(1));
  assert.match(caps.refusal('c', minutes(2)), /in the last hour/);
  assert.equal(caps.refusal('c', minutes(61)), null, 'an hour on, the first no longer counts');
  caps.signedUp('a', minutes(62));
  assert.match(caps.refusal('a', minutes(200)), /from your address today/);
  assert.equal(caps.refusal('a', minutes(24 * 60 + 1)), null, 'a day on');
  for (let i = 0; i < 10; i += 1) caps.attempted('d', minutes(300));
  assert.match(caps.refusal('d', minutes(301)), /Too many tries/);
  assert.equal(caps.refusal('d', minutes(361)), null);
});

test("a client's address: the socket's, or through a trusted proxy the last of X-Forwarded-For", () => {
  const server = new EventEmitter();
  const bounds = new ConnectionBounds(server, { idleMs: 1000, maxPerAddress: 5, trustedProxies: ['::ffff:10.0.0.1'], maxGames: 1 });
  const request = (remoteAddress, forwarded) => ({ socket: { remoteAddress }, headers: forwarded === undefined ? {} : { 'x-forwarded-for': forwarded } });
  for (const [remote, forwarded, expected] of [
    ['::ffff:192.0.2.9', '203.0.113.1', '192.0.2.9'],
    ['2001:db8::1', undefined, '2001:db8::1'],
    ['10.0.0.1', '203.0.113.1, 198.51.100.2', '198.51.100.2'],
    ['::ffff:10.0.0.1', ' 198.51.100.3 ', '198.51.100.3'],
    ['10.0.0.1', '', '10.0.0.1'],
    ['10.0.0.1', undefined, '10.0.0.1'],
  ]) {
    assert.equal(bounds.clientAddress(request(remote, forwarded)), expected, `${remote} ${forwarded}`);
  }
});

test('health URL: 200 while the gateway takes games, 503 once it is stopping; other methods are not answered there', async () => {
  const folder = temporaryFolder('mossglen-web-units-');
  const gateway = new Gateway({ stateFolder: folder, game: '/bin/true', port: 0 });
  try {
    const port = await gateway.listen();
    const ask = (method) => fetch(`http://127.0.0.1:${port}/health`, { method }).then(async (r) => [r.status, await r.text()]);
    assert.deepEqual(await ask('GET'), [200, 'ok\n']);
    assert.deepEqual(await ask('HEAD'), [200, '']);
    assert.equal((await ask('POST'))[0], 404);
    gateway.stopping = true;
    assert.deepEqual(await ask('GET'), [503, 'stopping\n']);
  } finally {
    await gateway.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
