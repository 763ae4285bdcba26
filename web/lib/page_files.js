// The files of the pages, by the path the browser asks for: the player's
// page and the spectator's, their scripts and styles, and the terminal
// emulator from its npm package.
'use strict';

const path = require('node:path');

const PUBLIC = path.join(__dirname, '..', 'public');
const XTERM = path.dirname(require.resolve('@xterm/xterm/package.json'));

const PAGE_FILES = {
  '/': { file: path.join(PUBLIC, 'index.html'), type: 'text/html; charset=utf-8' },
  '/play.js': { file: path.join(PUBLIC, 'play.js'), type: 'text/javascript; charset=utf-8' },
  '/play.css': { file: path.join(PUBLIC, 'play.css'), type: 'text/css; charset=utf-8' },
  '/choices.js': { file: path.join(PUBLIC, 'choices.js'), type: 'text/javascript; charset=utf-8' },
  '/sign_up.js': { file: path.join(PUBLIC, 'sign_up.js'), type: 'text/javascript; charset=utf-8' },
  '/copy_keys.js': { file: path.join(PUBLIC, 'copy_keys.js'), type: 'text/javascript; charset=utf-8' },
  '/favicon.svg': { file: path.join(PUBLIC, 'favicon.svg'), type: 'image/svg+xml' },
  // Asked for by browsers that do not read the page's icon link.
  '/favicon.ico': { file: path.join(PUBLIC, 'favicon.svg'), type: 'image/svg+xml' },
  '/grid.js': { file: path.join(PUBLIC, 'grid.js'), type: 'text/javascript; charset=utf-8' },
  '/reader.js': { file: path.join(PUBLIC, 'reader.js'), type: 'text/javascript; charset=utf-8' },
  '/phone.js': { file: path.join(PUBLIC, 'phone.js'), type: 'text/javascript; charset=utf-8' },
  '/access.css': { file: path.join(PUBLIC, 'access.css'), type: 'text/css; charset=utf-8' },
  '/watch': { file: path.join(PUBLIC, 'watch.html'), type: 'text/html; charset=utf-8' },
  '/watch.js': { file: path.join(PUBLIC, 'watch.js'), type: 'text/javascript; charset=utf-8' },
  '/xterm.js': { file: path.join(XTERM, 'lib', 'xterm.js'), type: 'text/javascript; charset=utf-8' },
  '/xterm.css': { file: path.join(XTERM, 'css', 'xterm.css'), type: 'text/css; charset=utf-8' },
};

module.exports = { PAGE_FILES };
