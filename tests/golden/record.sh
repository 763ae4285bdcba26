#!/bin/bash
# Records the golden replays again from the real game in a real terminal
# (tmux), after a change that is meant to alter a screen or a save:
#
#   tests/golden/record.sh              every replay
#   tests/golden/record.sh fights inn   only these
#
# Each replay starts from the files its scenario writes into a fresh game
# folder and plays the scenario's keys, waiting for each screen as a player
# would (the fights follow whatever the draws bring). The recording replaces
# tests/golden/NAME.rec and must then pass `mossglen --check`. Needs tmux and
# a build (MOSSGLEN_BINARY, default build/mossglen).
set -euo pipefail
cd "$(dirname "$0")/../.."
GAME=$(realpath "${MOSSGLEN_BINARY:-build/mossglen}")
GOLDEN=$(realpath tests/golden)
PAUSE=${PAUSE:-0.25}  # seconds between keys, so that a replay is watchable
SOCKET=golden-$$
FOLDER=

tmux_() { tmux -L "$SOCKET" "$@"; }
cleanup() {
  tmux_ kill-server 2>/dev/null || true
  [ -z "$FOLDER" ] || rm -rf "$FOLDER"
}
trap cleanup EXIT

pane() { tmux_ capture-pane -p -t golden; }
fail() {
  echo "record.sh: $1" >&2
  pane >&2
  exit 1
}
# Waits until the pane shows the text.
await() {
  for _ in $(seq 1 200); do
    pane | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the screen never showed: $1"
}
# Types the keys, one at a time (tmux names such as Enter too), then waits for
# the text when one is given, once the screen has changed (or a moment has
# passed, for a key that changes nothing).
press() {
  local expect=$1 before
  shift
  before=$(pane)
  for key in "$@"; do
    tmux_ send-keys -t golden "$key"
    sleep "$PAUSE"
  done
  [ -n "$expect" ] || return 0
  for _ in $(seq 1 20); do
    [ "$(pane)" = "$before" ] || break
    sleep 0.1
  done
  await "$expect"
}
# A line of text typed key by key, then Enter.
enter() {
  local expect=$1 text=$2
  for ((i = 0; i < ${#text}; i++)); do
    tmux_ send-keys -t golden -l "${text:i:1}"
    sleep "$PAUSE"
  done
  press "$expect" Enter
}
today() { date +%m-%d-%Y; }
# PLAYER.DAT and statz.dat from their fields, PSAV.DAT 1 and TIME.DAT.
saved_game() {
  local player=$1 stats=$2 date=$3
  printf '%s\r\n' "$player" >"$FOLDER/PLAYER.DAT"
  printf '%s\r\n' "${stats%%/*}" "${stats#*/}" >"$FOLDER/statz.dat"
  printf '1\r\n' >"$FOLDER/PSAV.DAT"
  printf '"%s"\r\n' "$date" >"$FOLDER/TIME.DAT"
}
new_game() {
  printf '0\r\n' >"$FOLDER/PSAV.DAT"
  printf '"01-01-1980"\r\n' >"$FOLDER/TIME.DAT"
}
exited() {
  for _ in $(seq 1 100); do
    tmux_ list-panes -t golden -F '#{pane_dead}' 2>/dev/null | grep -q 1 && return 0
    sleep 0.1
  done
  fail "the game did not end"
}
quit_game() {
  press "" q
  exited
}
# From the weather screen through the stats into the town square.
into_town() {
  await "<MORE>"
  press "Stats" " "
  press "Your choice" " "
}

# A first start through creation: a name, two rolls turned down, the third
# taken, and the first look at the town.
scenario_creation() {
  new_game
  start
  await "Ya wanna play?"
  press "What's your name" y
  enter "Are you sure?" "Aldric"
  press "Your sex is" y
  press "tries for stats" m
  press "" n
  press "" n
  press "Today's Weather" y
  into_town
  press "Stats" v
  press "Your choice" " "
  quit_game
}

# A strong fighter's whole day: every fight won until the day's fights are
# used up and the notice says so.
scenario_fights() {
  saved_game '"Brannoc",1,1,15,500," Club"," Coat",12," Male",1000,1000,3,0,500,500,0' \
    '15,11,13,9," NO!"," NO!",1/0,1,500,500,10,1' "$(today)"
  start
  into_town
  press "" f
  local notice="used your fights for today"
  for _ in $(seq 1 400); do
    local screen
    screen=$(pane)
    if grep -qF "$notice" <<<"$screen"; then break
    elif grep -qF "approaches. What do yo do?" <<<"$screen"; then press "" f
    elif grep -qF "What do ya do?" <<<"$screen"; then press "" a
    elif grep -qF "<MORE>" <<<"$screen"; then press "" " "
    else sleep 0.1
    fi
  done
  await "$notice"
  press "Your choice" " "
  quit_game
}

# A weak character, last played the day before, starts a new day and attacks
# until the monster kills it.
scenario_death() {
  saved_game '"Quill",1,1,0,20," Club"," Coat",12," Female",1,2,3,0,1,0,0' \
    '15,11,13,9," YES!"," NO!",1/0,1,500,500,10,1' "$(date -d yesterday +%m-%d-%Y)"
  start
  into_town
  press "approaches" f
  press "What do ya do?" f
  for _ in $(seq 1 200); do
    tmux_ list-panes -t golden -F '#{pane_dead}' | grep -q 1 && break
    local screen
    screen=$(pane)
    if grep -qF "What do ya do?" <<<"$screen"; then press "" a
    else sleep 0.1
    fi
  done
  exited
  grep -qF "RETURNING TO THE MUNDANE WORLD" <<<"$(pane)" || fail "no death"
}

# Healing and its turn-away, the bank with its refusal, and both shops: the
# refusal while something is held, a sale, a declined and a taken purchase,
# nothing to sell, and a purchase beyond the gold in hand.
shop_visit() {
  local key=$1 front="(L)eave the shop"
  press "$front" "$key"
  press "while you still have your" b
  press "$front" " "
  press "from ya for" s
  press "$front" y
  press "ain't got no" s
  press "$front" " "
  press "Which one do you want?" b
  press "Are you sure you wanna buy" c
  press "$front" n
  press "Which one do you want?" b
  press "Are you sure you wanna buy" b
  press "$front" y
  press "from ya for" s
  press "$front" y
  press "Which one do you want?" b
  press "Are you sure you wanna buy" o
  press "enough gold" y
  press "$front" " "
  press "Your choice" l
}
scenario_services() {
  saved_game '"Tamsin",1,1,15,2000," Club"," Coat",12," Female",5,20,3,0,25,10,3' \
    '15,11,13,9," NO!"," NO!",1/0,1,500,500,10,1' "$(today)"
  start
  into_town
  press "It'll cost" h
  press "You feel g-r-r-reat" h
  press "Your choice" " "
  press "There ain't nuttin wrong wit' ya" h
  press "Your choice" " "
  press "(L)eave the bank" b
  press "you don't have an account with us" w
  press "(L)eave the bank" " "
  press "would you like to deposit?" d
  enter "Done!" 500
  press "(L)eave the bank" " "
  press "would you like to withdraw?" w
  enter "Done!" 200
  press "(L)eave the bank" " "
  press "would you like to sell?" s
  enter "Done!" 1
  press "(L)eave the bank" " "
  press "Your choice" l
  shop_visit w
  shop_visit a
  quit_game
}

# Two promotions, the shortfall at the third master (which withdraws the
# approval), then the challenge that ends in the knock-out and the master's
# refusal to fight again.
scenario_training() {
  saved_game '"Edric",300,1,15,500," Club"," Coat",12," Male",3,20,3,0,25,10,0' \
    '15,11,13,9," NO!"," NO!",1/0,1,500,500,10,1' "$(today)"
  start
  into_town
  press "(L)eave this joint" t
  for _ in 1 2; do
    press "training's finally paid off" a
    press "(L)eave this joint" " "
    press "It is now time for me to promote" m
    press "You quickly get to your feet" " "
    press "(L)eave this joint" " "
  done
  press "more XP" a
  press "(L)eave this joint" " "
  press "HUGE boo-boo" m
  press "(L)eave this joint" " "
  press "Maybe tomorrow" m
  press "(L)eave this joint" " "
  press "Your choice" l
  quit_game
}

# The inn's two conversations, the expert mode's notice, the two price
# lists, the stats and a redraw of the town square.
scenario_inn() {
  saved_game '"Morwen",1,1,15,500," Club"," Coat",12," Female",14,14,3,0,25,10,0' \
    '15,11,13,9," NO!"," NO!",1/0,1,500,500,10,1' "$(today)"
  start
  into_town
  press "(L)eave this dusty place" i
  press "<MORE>" w
  press "(L)eave this dusty place" " "
  press "<MORE>" c
  press "(L)eave this dusty place" " "
  press "Your choice" l
  press "yet to be invented" x
  press "Your choice" " "
  press "<MORE>" 1
  press "Your choice" z
  press "<MORE>" 2
  press "Your choice" z
  press "Stats" v
  press "Your choice" " "
  press "Your choice" "?"
  quit_game
}

# The first start on a new date: fights and hit points refilled, the bank
# multiplied, the master free again; then a fight that is run from.
scenario_rollover() {
  saved_game '"Wanderer",1,1,0,7," Club"," Coat",12," Male",0,20,3,1000,25,10,0' \
    '15,11,13,9," YES!"," NO!",1/0,1,500,500,10,1' "01-01-2000"
  start
  into_town
  press "(L)eave the bank" b
  press "Your choice" l
  press "approaches" f
  press "" r
  press "Your choice" ""
  quit_game
}

start() {
  rm -f "$GOLDEN/$NAME.rec"
  tmux_ new-session -d -s golden -x 80 -y 25 -c "$FOLDER" \
    "LANG=C.UTF-8 TERM=tmux-256color '$GAME' --record='$GOLDEN/$NAME.rec'"
  tmux_ set-option -t golden remain-on-exit on >/dev/null
}

ALL=(creation fights death services training inn rollover)
for NAME in "${@:-${ALL[@]}}"; do
  declare -F "scenario_$NAME" >/dev/null || { echo "record.sh: no scenario $NAME (${ALL[*]})" >&2; exit 2; }
  FOLDER=$(mktemp -d)
  echo "recording $NAME"
  "scenario_$NAME"
  tmux_ kill-server 2>/dev/null || true
  rm -rf "$FOLDER"
  FOLDER=
  "$GAME" --check="$GOLDEN/$NAME.rec"
done
