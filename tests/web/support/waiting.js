// Polling with a bound: tests wait for what they need, never for a fixed time.
'use strict';

const { setTimeout: sleep } = require('node:timers/promises');

// How long a test waits for a screen or an end before it fails: generous,
// as the game may run under sanitizers on a busy machine.
const SCREEN_WAIT_MS = 20000;

// Resolves once `ready()` (possibly async) holds; rejects with `explain()`
// after `limit` ms.
async function waitUntil(ready, limit = SCREEN_WAIT_MS, explain = () => 'the wait timed out') {
  const until = Date.now() + limit;
  for (;;) {
    if (await ready()) return;
    if (Date.now() > until) throw new Error(await explain());
    await sleep(20);
  }
}

module.exports = { waitUntil, sleep, SCREEN_WAIT_MS };
