// Why a connection ends: the WebSocket close code and the sentence the page
// shows for it. Codes 4000 to 4999 belong to the gateway and the page; the
// others are the protocol's own.
'use strict';

const REFUSALS = {
  noPlayer: { code: 4401, text: 'This page has no player link. Open the link you were given.' },
  unknownPlayer: { code: 4403, text: 'This link is not valid: the token is wrong or the player was removed.' },
  noSuchGame: { code: 4404, text: 'That game is not being played now: it has ended, or the link is wrong.' },
  playerBusy: { code: 4409, text: 'This player has too many pages open here. Close the others first.' },
  watcherBusy: { code: 4409, text: 'Too many pages here are watching on this link. Close the others first.' },
  full: { code: 4503, text: 'The game server is full. Try again later.' },
  keysOnly: { code: 1003, text: 'Only key presses are accepted.' },
  badAcknowledgement: { code: 1008, text: 'The page sent a count of bytes it was never sent.' },
  keysAhead: { code: 1008, text: 'The page sent keys far faster than the game reads them.' },
  tooLarge: { code: 1009, text: 'The page sent a message that is too large.' },
  gameNotStarted: { code: 1011, text: 'The game could not be started. Try again later.' },
  stopping: { code: 1001, text: 'The game server is stopping.' },
  gameEnded: { code: 1000, text: 'The game has ended.' },
};

module.exports = { REFUSALS };
