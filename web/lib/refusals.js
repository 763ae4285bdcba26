// Why a connection ends: the WebSocket close code and the sentence the page
// shows for it. Codes 4000 to 4999 belong to the gateway and the page; the
// others are the protocol's own.
'use strict';

const REFUSALS = {
  noPlayer: { code: 4401, text: 'This page has no player link. Open the link you were given.' },
  unknownPlayer: { code: 4403, text: 'This link is not valid: the token is wrong or the player was removed.' },
  noSuchGame: { code: 4404, text: 'That game is not being played now: it has ended, or the link is wrong.' },
  watcherBusy: { code: 4429, text: 'Too many pages here are watching on this link. Close the others first.' },
  usedLink: { code: 4403, text: 'This link is not valid: it was used already, replaced by a new one, or is wrong. Ask the host for a new link.' },
  openElsewhere: { code: 4409, text: 'Your game is open in another page or on another device.' },
  takenOver: { code: 4410, text: 'Your game was taken over by a page opened elsewhere; it kept its last save.' },
  endedByHost: { code: 4412, text: 'The host ended your game; it kept its last save.' },
  removed: { code: 4413, text: 'The host removed this player; the game kept its last save.' },
  full: { code: 4503, text: 'The game server is full. Try again later.' },
  busyAddress: { code: 4429, text: 'Too many games are open from your address. Close one and try again.' },
  keysOnly: { code: 1003, text: 'Only key presses are accepted.' },
  badAcknowledgement: { code: 1008, text: 'The page sent a count of bytes it was never sent.' },
  keysAhead: { code: 1008, text: 'The page sent keys far faster than the game reads them.' },
  tooLarge: { code: 1009, text: 'The page sent a message that is too large.' },
  noAnswer: { code: 1001, text: 'The page stopped answering.' },
  gameNotStarted: { code: 1011, text: 'The game could not be started. Try again later.' },
  stopping: { code: 1001, text: 'The game server is stopping.' },
  gameEnded: { code: 1000, text: 'The game has ended.' },
};

module.exports = { REFUSALS };
