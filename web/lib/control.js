// The admin's line to a running gateway: a Unix socket, control.sock in the
// state folder (which only the gateway's user can enter), one request of
// one JSON line and one JSON line in answer. It lists who is playing now
// and ends a player's game; remove-player uses it to end the removed
// player's game at once.
'use strict';

const fs = require('node:fs');
const net = require('node:net');
const path = require('node:path');

const MAX_REQUEST_BYTES = 1024;
const ANSWER_WAIT_MS = 10000;

function controlPath(stateFolder) {
  return path.join(stateFolder, 'control.sock');
}

// Listens on the state folder's socket; handle(request) returns the answer
// (or a promise of it). Resolves with the server.
function listenForControl(stateFolder, handle) {
  const file = controlPath(stateFolder);
  fs.mkdirSync(stateFolder, { recursive: true, mode: 0o700 });
  // A socket left by a gateway that did not stop cleanly.
  fs.rmSync(file, { force: true });
  const server = net.createServer((connection) => {
    let text = '';
    connection.setEncoding('utf8');
    connection.on('error', () => {});
    connection.setTimeout(ANSWER_WAIT_MS, () => connection.destroy());
    connection.on('data', async (chunk) => {
      text += chunk;
      if (text.length > MAX_REQUEST_BYTES) {
        connection.destroy();
        return;
      }
      const end = text.indexOf('\n');
      if (end < 0) return;
      connection.removeAllListeners('data');
      let answer;
      try {
        answer = await handle(JSON.parse(text.slice(0, end)));
      } catch (error) {
        answer = { error: error.message };
      }
      connection.end(`${JSON.stringify(answer)}\n`);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(file, () => {
      fs.chmodSync(file, 0o600);
      server.removeListener('error', reject);
      resolve(server);
    });
  });
}

// Sends a request to the gateway of the state folder; resolves with its
// answer, or null when no gateway is listening there.
function askGateway(stateFolder, request) {
  return new Promise((resolve, reject) => {
    const connection = net.connect(controlPath(stateFolder));
    let text = '';
    connection.setEncoding('utf8');
    connection.setTimeout(ANSWER_WAIT_MS, () => connection.destroy(new Error('the gateway did not answer')));
    connection.on('connect', () => connection.write(`${JSON.stringify(request)}\n`));
    connection.on('data', (chunk) => { text += chunk; });
    connection.on('error', (error) => {
      if (error.code === 'ENOENT' || error.code === 'ECONNREFUSED') resolve(null);
      else reject(error);
    });
    connection.on('end', () => {
      try {
        resolve(JSON.parse(text));
      } catch {
        reject(new Error('the gateway gave an answer that is not JSON'));
      }
    });
  });
}

module.exports = { listenForControl, askGateway, controlPath };
