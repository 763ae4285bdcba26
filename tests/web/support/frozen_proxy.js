// A TCP proxy on 127.0.0.1 in front of a gateway that can freeze: from then
// on it passes nothing either way and closes nothing, as a connection does
// whose far end vanished without a FIN or a RST (a laptop shut, a network
// gone). cut() drops every connection at once, as a network that fails
// does, and goes on passing new ones.
'use strict';

const net = require('node:net');

class FrozenProxy {
  // target: the port to pass to, or a function that gives it.
  static start(target) {
    const proxy = new FrozenProxy();
    proxy.pairs = new Set();
    proxy.frozen = false;
    proxy.server = net.createServer((client) => {
      const upstream = net.connect(typeof target === 'function' ? target() : target, '127.0.0.1');
      const pair = { client, upstream };
      proxy.pairs.add(pair);
      for (const [from, to] of [[client, upstream], [upstream, client]]) {
        from.on('data', (chunk) => {
          if (!proxy.frozen) to.write(chunk);
        });
        from.on('error', () => {});
        // While frozen an end from one side is not passed on either.
        from.on('end', () => { if (!proxy.frozen) to.end(); });
        from.on('close', () => {
          proxy.pairs.delete(pair);
          if (!proxy.frozen) to.destroy();
        });
      }
    });
    return new Promise((resolve) => proxy.server.listen(0, '127.0.0.1', () => {
      proxy.port = proxy.server.address().port;
      resolve(proxy);
    }));
  }

  freeze() {
    this.frozen = true;
    // Stop reading, so that the gateway's writes fill the kernel's buffers
    // as they would towards a host that is gone.
    for (const { client, upstream } of this.pairs) {
      client.pause();
      upstream.pause();
    }
  }

  cut() {
    for (const { client, upstream } of this.pairs) {
      client.destroy();
      upstream.destroy();
    }
  }

  close() {
    for (const { client, upstream } of this.pairs) {
      client.destroy();
      upstream.destroy();
    }
    return new Promise((resolve) => this.server.close(resolve));
  }
}

module.exports = { FrozenProxy };
