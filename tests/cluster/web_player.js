#!/usr/bin/env node
// A web player on a terminal, for the cluster tests: does what the page
// does (posts the link's token to /session for the cookie, opens the
// WebSocket at /play with that cookie and the page's Origin, sends the keys
// typed as binary frames, draws the game's output and counts it back) with
// the terminal it runs on in place of the page's. When the connection ends
// it prints the reason the page would show and exits: 0 after "The game has
// ended.", 1 otherwise.
//
// Like a browser, it keeps the cookie it was given, in a file of its working
// folder named after the link: a link already used then plays on that
// session, as the page does, while the session is still good.
//
//   web_player.js ORIGIN TOKEN [TARGET]     e.g. http://127.0.0.1:8080 Qm9...
//
// TARGET, when given, is the address reached (one gateway behind the
// front), while the page still comes from ORIGIN.
'use strict';

const crypto = require('node:crypto');
const fs = require('node:fs');

const WebSocket = require('ws');

const [origin, token, target = origin] = process.argv.slice(2);
if (!origin || token === undefined) {
  process.stderr.write('usage: web_player.js ORIGIN TOKEN [TARGET]\n');
  process.exit(2);
}

function leave(text, status) {
  if (process.stdin.isTTY) process.stdin.setRawMode(false);
  process.stdout.write(`\r\n${text}\r\n`, () => process.exit(status));
}

const cookieFile = `cookie-${crypto.createHash('sha256').update(token).digest('hex').slice(0, 16)}`;

function keptCookie() {
  try {
    return fs.readFileSync(cookieFile, 'utf8').trim();
  } catch {
    return '';
  }
}

// The cookie to play with, or null once the refusal has been shown.
async function session() {
  const answer = await fetch(`${target}/session`, { method: 'POST', headers: { Origin: origin }, body: token });
  if (answer.status === 204) {
    const cookie = (answer.headers.get('set-cookie') || '').split(';')[0];
    fs.writeFileSync(cookieFile, `${cookie}\n`);
    return cookie;
  }
  const refusal = (await answer.text()).trim() || `the game server answered ${answer.status}`;
  const kept = keptCookie();
  if (kept && (await fetch(`${target}/session`, { headers: { Cookie: kept } })).status === 204) return kept;
  leave(refusal, 1);
  return null;
}

async function main() {
  const cookie = await session();
  if (cookie === null) return;
  const socket = new WebSocket(`${target.replace(/^http/, 'ws')}/play`, { headers: { Origin: origin, Cookie: cookie } });
  socket.on('message', (data, isBinary) => {
    if (!isBinary) return;
    process.stdout.write(data);
    socket.send(String(data.length));
  });
  let playing = false;
  socket.on('open', () => {
    playing = true;
    if (process.stdin.isTTY) process.stdin.setRawMode(true);
    process.stdin.on('data', (keys) => socket.send(keys, { binary: true }));
  });
  socket.on('unexpected-response', (request, response) => leave(`the game server answered ${response.statusCode}`, 1));
  socket.on('error', () => {});
  // What the page's status line shows for the way the connection ended.
  socket.on('close', (code, reason) => {
    const lost = playing ? 'The connection to the game was lost.' : 'The game server could not be reached.';
    leave(reason.toString() || (code === 1000 ? 'The game has ended.' : lost), code === 1000 ? 0 : 1);
  });
}

main().catch((error) => leave(`The game server could not be reached (${error.message}).`, 1));
