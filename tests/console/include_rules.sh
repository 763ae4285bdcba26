#!/bin/sh
# The include rules that console/'s folders state in their READMEs: common/
# includes nothing else of console/, model/ nothing of terminal/, save/ only
# common/, game/ and launch/'s command line no terminal/; only
# terminal/terminal_type.cpp includes the curses and terminfo headers. Prints
# each include that breaks a rule and fails when there is one.
set -u
cd "$(dirname "$0")/../.." || exit 2
broken=0
refuse() {  # refuse PATTERN WHY FILES...
  pattern=$1 why=$2
  shift 2
  found=$(grep -Hn -E "^#include $pattern" "$@" 2>/dev/null) || return 0
  printf '%s\n' "$found" | sed "s|\$|: $why|"
  broken=1
}
refuse '"console/(model|terminal)/' "console/common/ includes nothing else of console/" console/common/*
refuse '"console/terminal/' "console/model/ never includes console/terminal/" console/model/*
refuse '"console/(model|terminal)/' "save/ includes only console/common/" save/*
refuse '"console/terminal/' "game/ draws on the model, never on the terminal" game/*
refuse '"console/terminal/' "the command line is no terminal's" launch/command_line.*
refuse '<(n?curses|term)\.h>' "only console/terminal/terminal_type.cpp includes the curses and terminfo headers" \
  $(git ls-files '*.cpp' '*.h' | grep -v -x -e console/terminal/terminal_type.cpp -e 'tests/.*' -e 'bench/.*')
[ "$broken" -eq 0 ] && echo "the include rules of console/ hold"
exit "$broken"
