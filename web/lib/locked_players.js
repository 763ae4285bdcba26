// Changes the gateway makes to players.json while it serves (a link used
// up, a sign-up) go through the admin command, in a process of its own that
// holds the players file's lock as every admin command does, so that none
// of them loses another's change. Secrets go on its standard input, never
// on its command line, which other users of the machine can read.
'use strict';

const { spawn } = require('node:child_process');
const path = require('node:path');

const COMMAND = path.join(__dirname, '..', 'bin', 'mossglen-web');
const TIME_LIMIT_MS = 10000;

// Runs `mossglen-web ARGS --state=FOLDER` with `input` on its standard
// input; resolves with what it printed, rejects when it failed.
function runLocked(stateFolder, args, input = '') {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [COMMAND, ...args, `--state=${stateFolder}`], { stdio: ['pipe', 'pipe', 'pipe'] });
    let output = '';
    let errors = '';
    const timer = setTimeout(() => child.kill('SIGKILL'), TIME_LIMIT_MS);
    child.stdout.on('data', (chunk) => { output += chunk; });
    child.stderr.on('data', (chunk) => { errors += chunk; });
    child.on('error', (error) => {
      clearTimeout(timer);
      reject(error);
    });
    child.on('close', (status) => {
      clearTimeout(timer);
      if (status === 0) resolve(output);
      else reject(Object.assign(new Error(errors.trim() || `${args[0]} ended with status ${status}`), { status }));
    });
    child.stdin.on('error', () => {});
    child.stdin.end(input);
  });
}

module.exports = { runLocked };
