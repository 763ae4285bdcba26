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

// The game plays in the player's folder, which it creates with the pair of
// a new game on the player's first visit, and records itself into
// `recording` (a new file) when given one.
function gameLaunch(program, folder, recording) {
  const args = [`--folder=${folder}`, ...(recording ? [`--record=${recording}`] : [])];
  return { file: program, args, cwd: '/', env: gameEnvironment(folder) };
}

module.exports = { gameLaunch, gameEnvironment };
