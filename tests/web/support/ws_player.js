// A player without a browser: a WebSocket client that sends the Origin and
// cookie a page would, keeps the game's output, tells the gateway after each
// frame that it was drawn (unless asked not to), and records how the
// connection ended.
'use strict';

const { requirePackage } = require('../../../web/lib/packages');
const WebSocket = requirePackage('ws');

const { waitUntil } = require('./waiting');

class WsPlayer {
  // options: token (for the cookie), origin (default the gateway's),
  // acknowledge (default true), localAddress (the client's address),
  // headers (more of them), path (default the player's /play), query
  // (after the path).
  constructor(gateway, { token, origin = gateway.origin, acknowledge = true, localAddress, headers: more = {}, path = '/play', query = '' } = {}) {
    const headers = { Origin: origin, ...more };
    if (token !== undefined) headers.Cookie = `mossglen_player=${token}`;
    this.socket = new WebSocket(`ws://127.0.0.1:${gateway.port}${path}${query}`, { headers, localAddress });
    this.texts = [];
    this.chunks = [];
    this.received = 0;
    this.listeners = new Set();
    this.socket.on('message', (data, isBinary) => {
      if (!isBinary) {
        this.texts.push(data.toString('utf8'));
        return;
      }
      this.chunks.push(data);
      this.received += data.length;
      for (const listener of this.listeners) listener(data);
      if (acknowledge && this.socket.readyState === WebSocket.OPEN) this.socket.send(String(data.length));
    });
    this.opened = new Promise((resolve) => this.socket.on('open', resolve));
    this.ended = new Promise((resolve) => {
      this.socket.on('close', (code, reason) => {
        this.closedWith = { code, reason: reason.toString() };
        resolve(this.closedWith);
      });
      // A refused handshake: the HTTP status the gateway answered with.
      this.socket.on('unexpected-response', (request, response) => {
        this.closedWith = { httpStatus: response.statusCode };
        resolve(this.closedWith);
        request.destroy();
      });
      this.socket.on('error', () => {});
    });
  }

  // The output so far, as text.
  text() {
    return Buffer.concat(this.chunks).toString('utf8');
  }

  waitForText(text, limit) {
    return waitUntil(() => this.text().includes(text) || this.closedWith !== undefined, limit,
      () => `never received ${JSON.stringify(text)}; got ${JSON.stringify(this.text().slice(-400))}`).then(() => {
      if (!this.text().includes(text)) {
        throw new Error(`the connection ended (${JSON.stringify(this.closedWith)}) before ${JSON.stringify(text)} came; got ${JSON.stringify(this.text().slice(-400))}`);
      }
    });
  }

  // Key bytes, in one binary frame.
  keys(text) {
    this.socket.send(Buffer.from(text, 'utf8'), { binary: true });
  }

  close() {
    this.socket.close();
  }
}

module.exports = { WsPlayer };
