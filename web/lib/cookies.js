// The player's cookie, and the spectator's: each holds the token given in
// the link, sent back only to this site (SameSite=Strict), never readable by
// the page's scripts (HttpOnly), and only over TLS when the site is reached
// through https.
'use strict';

const COOKIE_NAME = 'mossglen_player';
const SPECTATOR_COOKIE_NAME = 'mossglen_spectator';
const ONE_YEAR_SECONDS = 365 * 24 * 60 * 60;

// The value of the cookie `name` in a Cookie header, or null.
function cookieValue(header, name) {
  if (typeof header !== 'string') return null;
  for (const part of header.split(';')) {
    const separator = part.indexOf('=');
    if (separator < 0) continue;
    if (part.slice(0, separator).trim() === name) return part.slice(separator + 1).trim();
  }
  return null;
}

function attributes(secure) {
  return `Path=/; HttpOnly; SameSite=Strict${secure ? '; Secure' : ''}`;
}

function setCookie(name, token, secure) {
  return `${name}=${token}; Max-Age=${ONE_YEAR_SECONDS}; ${attributes(secure)}`;
}

const playerCookie = (header) => cookieValue(header, COOKIE_NAME);
const setPlayerCookie = (token, secure) => setCookie(COOKIE_NAME, token, secure);

module.exports = { COOKIE_NAME, SPECTATOR_COOKIE_NAME, cookieValue, setCookie, playerCookie, setPlayerCookie };
