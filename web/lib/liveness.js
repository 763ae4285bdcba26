// Pings every page: a connection that dies without closing (no FIN, no RST:
// a laptop shut, a network gone) would otherwise keep its game, and its
// player locked out, for as long as the kernel keeps trying. Each
// `intervalMs` every WebSocket that answered nothing since the last ping is
// ended, so a page that stops answering ends its game within two intervals.
// A browser answers pings by itself, however busy the page's script is.
'use strict';

class Liveness {
  constructor(intervalMs, onDead) {
    this.sockets = new Set();
    this.onDead = onDead;
    this.timer = setInterval(() => this.round(), intervalMs);
    this.timer.unref();
  }

  watch(socket) {
    socket.answered = true;
    const answered = () => { socket.answered = true; };
    socket.on('pong', answered);
    socket.on('message', answered);
    this.sockets.add(socket);
    socket.once('close', () => this.sockets.delete(socket));
  }

  round() {
    for (const socket of this.sockets) {
      if (!socket.answered) {
        this.sockets.delete(socket);
        this.onDead(socket);
        socket.terminate();
        continue;
      }
      socket.answered = false;
      try {
        socket.ping();
      } catch {
        // Closing already.
      }
    }
  }

  stop() {
    clearInterval(this.timer);
  }
}

module.exports = { Liveness };
