#!/bin/sh
# Installs the browser gateway's npm packages into web/node_modules exactly as
# web/package-lock.json pins them (npm ci), unless they are already installed
# from this lock file for this node. Called by install-deps.sh.
set -eu
cd "$(dirname "$0")/../web"

stamp=node_modules/.installed-from
wanted="$(sha256sum package-lock.json | cut -d ' ' -f 1) node $(node --version)"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
  exit 0
fi

# node-pty is compiled here, against the headers of the node that runs it:
# node-gyp is pointed at them rather than left to download them.
export npm_config_nodedir=/usr
echo "Installing the browser gateway's npm packages (npm ci)"
npm ci --no-audit --no-fund
echo "$wanted" >"$stamp"
