// How the gateway starts a player's game: the program, its arguments, its
// folder and the whole of its environment. The game sees a 256-colour xterm
// and a UTF-8 locale, whatever the gateway itself was started with, and none
// of the gateway's other variables.
'use strict';

function gameEnvironment(folder) {
  return {
    TERM: 'xterm-256color',
    LANG: 'C.UTF-8',
    LC_ALL: 'C.UTF-8',
    HOME: folder,
    PATH: process.env.PATH || '/usr/local/bin:/usr/bin:/bin',
  };
}

// The game's own bounds: it records itself into `recording` (a new file)
// when given one, stopping the recording before it grows past
// `maxRecordingBytes`, and ends as if hung up, keeping its last save, after
// `idleLimitSeconds` without a key. A bound of 0 is none.
function gameBounds(recording, { idleLimitSeconds = 0, maxRecordingBytes = 0 } = {}) {
  const args = [];
  if (recording) {
    args.push(`--record=${recording}`);
    if (maxRecordingBytes > 0) args.push(`--max-recording=${maxRecordingBytes}`);
  }
  if (idleLimitSeconds > 0) args.push(`--idle-limit=${idleLimitSeconds}`);
  return args;
}

// The game plays in the player's folder, which it creates with the pair of
// a new game on the player's first visit.
function gameLaunch(program, folder, recording, bounds) {
  const args = [`--folder=${folder}`, ...gameBounds(recording, bounds)];
  return { file: program, args, cwd: '/', env: gameEnvironment(folder) };
}

// The game plays the player's files in the game database; HOME is the
// gateway's state folder.
function databaseGameLaunch(program, store, name, home, recording, bounds) {
  const args = [`--store=${store}`, `--player=${name}`, ...gameBounds(recording, bounds)];
  return { file: program, args, cwd: '/', env: gameEnvironment(home) };
}

module.exports = { gameLaunch, databaseGameLaunch, gameEnvironment };
