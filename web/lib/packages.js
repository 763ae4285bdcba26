// The npm packages the gateway and its tests run on, loaded so that a
// missing one is named with what installs it, rather than node's bare
// "Cannot find module".
'use strict';

const INSTALL_HINT = 'run scripts/install-web-deps.sh, which installs what web/package-lock.json pins into web/node_modules';

function requirePackage(name) {
  try {
    return require(name);
  } catch (error) {
    if (error.code === 'MODULE_NOT_FOUND' && String(error.message).includes(`'${name}'`)) {
      throw new Error(`the npm package ${name} is not installed: ${INSTALL_HINT}`);
    }
    throw error;
  }
}

module.exports = { requirePackage, INSTALL_HINT };
