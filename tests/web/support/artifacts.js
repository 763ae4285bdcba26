// Where the tests keep what a person should be able to look at afterwards
// (screenshots, figures): MOSSGLEN_WEB_ARTIFACTS, set by CTest to a folder
// of the build.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

function artifactPath(name) {
  const folder = process.env.MOSSGLEN_WEB_ARTIFACTS || path.join(os.tmpdir(), 'mossglen-web-artifacts');
  fs.mkdirSync(folder, { recursive: true });
  return path.join(folder, name);
}

module.exports = { artifactPath };
