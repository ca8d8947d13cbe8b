#!/usr/bin/env bash
# Measures a window program at rest: starts it on a private Xvfb display and reports the time
# from its start to its first drawn frame (through BROVIK_FIRST_FRAME_FILE, which the window
# writes) and the processor time the process, all its threads together, uses while it idles.
#
#   bench/window_idle.sh [-s SECONDS] [-w SETTLE] [-x COMMAND] PROGRAM [ARGUMENTS...]
#
#   -s  length of the measurement in seconds (default 60)
#   -w  seconds to wait after the first frame before measuring (default 3)
#   -x  a command run after the first frame and before the wait, with DISPLAY and
#       PROGRAM_PID set: what brings the program into the state to measure (a sign-in)
#
# The program's environment is this script's, so a data folder (XDG_DATA_HOME) or a stand-in
# service (BROVIK_TEST_SERVICE) set by the caller reaches it; its home, configuration, cache,
# state and runtime folders, and its data folder when the caller sets none, are the script's
# own, removed when it ends. Child processes of the program are not counted. Not a test: it
# reports, it does not judge.
set -euo pipefail

seconds=60
settle=3
prepare=""
while getopts "s:w:x:" option; do
  case $option in
    s) seconds=$OPTARG ;;
    w) settle=$OPTARG ;;
    x) prepare=$OPTARG ;;
    *) sed -n '6,12p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ $# -lt 1 ]; then
  sed -n '6,12p' "$0" >&2
  exit 2
fi

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
  set +e
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null; wait "$program_pid" 2>/dev/null; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
for folder in home config cache state runtime data; do mkdir -m 0700 "$work/$folder"; done
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_STATE_HOME="$work/state" \
  XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="${XDG_DATA_HOME:-$work/data}"

# -noreset: a server whose last client left resets, and refuses a client connecting meanwhile.
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1400x900x24 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

# The process's user and system time in clock ticks (fields 14 and 15 of its stat line; the
# command name before them may hold blanks, so count from its closing parenthesis).
ticks() {
  local stat
  stat=$(cat "/proc/$1/stat")
  stat=${stat##*) }
  set -- $stat
  echo $(( ${12} + ${13} ))
}

started=$(date +%s%N)
BROVIK_FIRST_FRAME_FILE="$work/first-frame" "$@" &
program_pid=$!
for _ in $(seq 1200); do
  [ -s "$work/first-frame" ] && break
  kill -0 "$program_pid" 2>/dev/null || { echo "the program ended before its first frame" >&2; exit 1; }
  sleep 0.05
done
[ -s "$work/first-frame" ] || { echo "no frame within 60 s" >&2; exit 1; }
first=$(head -n 1 "$work/first-frame")
echo "start to first frame: $(( (first - started) / 1000000 )) ms"

if [ -n "$prepare" ]; then
  PROGRAM_PID=$program_pid sh -c "$prepare"
fi
sleep "$settle"
hz=$(getconf CLK_TCK)
before=$(ticks "$program_pid")
sleep "$seconds"
after=$(ticks "$program_pid")
used=$(( after - before ))
echo "processor time over ${seconds} s idle: $(( used * 1000 / hz )) ms," \
  "$(awk -v t="$used" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", t / hz / s * 100 }')% of one core"
