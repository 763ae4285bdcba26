// Open sign-up, off unless the host gives --sign-ups-per-hour: a visitor
// picks a free name and gets a player of their own, signed in at once, with
// a link for another browser shown once. Sign-ups are capped in all per
// hour and per client address per day, and attempts (a name taken) per
// address per hour, all counted in memory since the gateway started.
'use strict';

const HOUR_MS = 60 * 60 * 1000;
const DAY_MS = 24 * HOUR_MS;
const MAX_ATTEMPTS_PER_ADDRESS_HOUR = 10;

class SignUpCaps {
  constructor({ perHour, perAddress }) {
    this.perHour = perHour;
    this.perAddress = perAddress;
    this.done = []; // { at, address }
    this.attempts = []; // { at, address }
  }

  forget(now) {
    this.done = this.done.filter((each) => now - each.at < DAY_MS);
    this.attempts = this.attempts.filter((each) => now - each.at < HOUR_MS);
  }

  // Why a sign-up from `address` may not go ahead now, or null.
  refusal(address, now = Date.now()) {
    this.forget(now);
    if (this.done.filter((each) => now - each.at < HOUR_MS).length >= this.perHour) {
      return 'Enough players have signed up in the last hour. Try again later.';
    }
    if (this.done.filter((each) => each.address === address).length >= this.perAddress) {
      return 'Enough players have signed up from your address today. Try again tomorrow.';
    }
    if (this.attempts.filter((each) => each.address === address).length >= MAX_ATTEMPTS_PER_ADDRESS_HOUR) {
      return 'Too many tries from your address in the last hour. Try again later.';
    }
    return null;
  }

  attempted(address, now = Date.now()) {
    this.attempts.push({ at: now, address });
  }

  signedUp(address, now = Date.now()) {
    this.done.push({ at: now, address });
  }
}

module.exports = { SignUpCaps };
