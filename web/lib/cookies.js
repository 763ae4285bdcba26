// The player's cookie: it holds the token given in the link, sent back only
// to this site (SameSite=Strict), never readable by the page's scripts
// (HttpOnly), and only over TLS when the site is reached through https.
'use strict';

const COOKIE_NAME = 'mossglen_player';
const ONE_YEAR_SECONDS = 365 * 24 * 60 * 60;

// The value of our cookie in a Cookie header, or null.
function playerCookie(header) {
  if (typeof header !== 'string') return null;
  for (const part of header.split(';')) {
    const separator = part.indexOf('=');
    if (separator < 0) continue;
    if (part.slice(0, separator).trim() === COOKIE_NAME) return part.slice(separator + 1).trim();
  }
  return null;
}

function attributes(secure) {
  return `Path=/; HttpOnly; SameSite=Strict${secure ? '; Secure' : ''}`;
}

function setPlayerCookie(token, secure) {
  return `${COOKIE_NAME}=${token}; Max-Age=${ONE_YEAR_SECONDS}; ${attributes(secure)}`;
}

module.exports = { COOKIE_NAME, playerCookie, setPlayerCookie };
