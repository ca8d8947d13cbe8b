# Sourced by the window's end-to-end test (tests/app/window_test.sh) and its idle measurement
# (bench/window_idle.sh): a private X display, patient waits, the web stand-in's request log,
# and the cashier's hands (clicks at places of the known layout, typing).
#
# Every function expects `fail` to be defined by the script that sources this file.

window_driver_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# The layout of the 1280 × 820 window at the top left of the screen (no window manager moves it).
source "$window_driver_dir/window_layout.sh"

# Starts Xvfb (black root, so that an undrawn window shows as black) on a display number of its
# own choosing and exports DISPLAY; XVFB_PID is its process. WORK receives its output.
start_display() {
  local work=$1
  # -noreset: the keyboard map set below must outlive the moments no client is connected.
  /usr/bin/Xvfb -displayfd 3 -nolisten tcp -noreset -br -screen 0 1280x1024x24 3>"$work/display" 2>"$work/xvfb.log" &
  XVFB_PID=$!
  for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
  export DISPLAY=":$(cat "$work/display")"
  "$window_driver_dir/cyrillic_keys.py" || fail "the display's keyboard did not take the Cyrillic letters"
}

# Waits with generous patience for a condition; the time it takes is not what is tested.
wait_until() {
  local what=$1 patience=$2
  shift 2
  local end=$((SECONDS + patience))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || fail "$what"
    sleep 0.1
  done
}

# How many times the web stand-in answered METHOD on a path ending in SUFFIX with STATUS.
answers() {
  /usr/bin/python3 - "$STAND_IN_WEB_LOG" "$1" "$2" "$3" <<'PY'
import json, sys
log, method, suffix, status = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
try:
    lines = open(log, encoding="utf-8").read().splitlines()
except FileNotFoundError:
    lines = []
print(sum(1 for r in map(json.loads, lines)
          if r["method"] == method and r["path"].endswith(suffix) and r["status"] == status))
PY
}
# Whether it answered so at all; and more often than COUNT.
answered() { [ "$(answers "$@")" -gt 0 ]; }
answered_more_than() {
  local count=$1
  shift
  [ "$(answers "$@")" -gt "$count" ]
}

# A click as a hand makes it: the button held for a moment, then a pause in which the window
# draws what the click changed.
click() {
  /usr/bin/xdotool mousemove --sync "$1" "$2" sleep 0.1 mousedown 1 sleep 0.1 mouseup 1 sleep 0.4
}
window_count() { /usr/bin/xdotool search --onlyvisible --name '^Brovik Розница$' 2>/dev/null | wc -l; }
one_window() { [ "$(window_count)" -eq 1 ]; }
# Waits for the program's one window. The program's start under the sanitizers, on a loaded
# machine, can take many times its usual second or two; a program that ended says so at once
# instead of after the wait.
wait_for_window() {
  local end=$((SECONDS + 120))
  until one_window; do
    if [ -n "${program_pid:-}" ] && ! kill -0 "$program_pid" 2>/dev/null; then
      fail "the program ended before its window appeared"
    fi
    [ "$SECONDS" -lt "$end" ] || fail "the window appears"
    sleep 0.1
  done
}
shot() { /usr/bin/import -display "$DISPLAY" -window root "$1"; }
# The colour of one screen pixel (#RRGGBB): for waiting until the window is ready for a step,
# never for a test's verdict.
pixel() { /usr/bin/import -display "$DISPLAY" -window root -crop "1x1+$1+$2" -depth 8 txt:- | awk 'NR == 2 {print $3}'; }
# Whether the pixel at X Y is COLOUR, or is not (for a photo, whose colours are its own).
drawn() { [ "$(pixel "$1" "$2")" = "$3" ]; }
not_drawn() { [ "$(pixel "$1" "$2")" != "$3" ]; }

# A key held for a moment, so that the window sees it down in one frame and up in a later one
# (the toolkit reads keys as held or not at each frame).
press() { /usr/bin/xdotool keydown "$1" sleep 0.1 keyup "$1" sleep 0.3; }
# Empties the focused text field.
clear_field() { /usr/bin/xdotool keydown ctrl keydown a sleep 0.1 keyup a keyup ctrl sleep 0.1; press BackSpace; }
# Text arrives as characters, which the toolkit queues: typed at once, it costs the window one
# frame instead of one per key.
type_text() { /usr/bin/xdotool type --delay 0 "$1"; }

# Signs in as the demo cashier by password (again, after a sign-out, too). The form stays
# disabled until the saved session has been looked for, so the typing is repeated until the web
# stand-in sees the sign-in. Calls `before_submit` (if defined) once, with the form filled in.
sign_in_demo_cashier() {
  local attempt end signed_in started
  signed_in=$(answers POST /auth/jwt/login 200)
  started=$(answers GET /api/knowledge/getApplicationData 200)
  for attempt in $(seq 1 10); do
    click "${login_field[@]}"
    clear_field
    type_text "demo@brovik.test"
    press Tab
    clear_field
    type_text "brovik-demo"
    if [ "$attempt" -eq 1 ] && declare -F before_submit >/dev/null; then before_submit; fi
    press Return
    end=$((SECONDS + 5))
    while ! answered_more_than "$signed_in" POST /auth/jwt/login 200 && [ "$SECONDS" -lt "$end" ]; do sleep 0.1; done
    answered_more_than "$signed_in" POST /auth/jwt/login 200 && break
  done
  answered_more_than "$signed_in" POST /auth/jwt/login 200 || fail "the sign-in reaches the web service"
  wait_until "the session starts with the account's stores" 30 \
    answered_more_than "$started" GET /api/knowledge/getApplicationData 200
}

# A window test's failure: the reason, a screenshot of the display, the program (PROGRAM_PID)
# stopped and the end of its output (WORK/program.out).
window_test_failed() {
  echo "FAIL: $*" >&2
  # Each step may fail in its own way (no display left, the program gone) without hiding the next.
  if [ -n "${artifacts:-}" ]; then
    /usr/bin/import -display "$DISPLAY" -window root "$artifacts/failure.png" 2>/dev/null || true
  fi
  if [ -n "${program_pid:-}" ]; then
    echo "the program: $(ps -o stat=,etime=,time= -p "$program_pid" 2>/dev/null || echo ended); windows named so: $(window_count)" >&2
    kill "$program_pid" 2>/dev/null || true
  fi
  if [ -n "${work:-}" ] && [ -f "$work/program.out" ]; then
    tail -n 40 "$work/program.out" >&2 || true
  fi
  exit 1
}

# The frame of a window test script, called first with the script's own arguments. Called as
# `SCRIPT PROGRAM ATOL_LIBRARY REGISTER_CONNECTION_TOOL PRIVATE_PRINTER_TOOL CLOSE_WINDOW_TOOL
# ARTIFACTS`, it empties ARTIFACTS of screenshots, starts a private display and runs the script
# again inside tests/app/demo_session.sh, the demo's own set-up, then exits with its code; in
# that second run (`--steps`) it sets program, close_tool, printer_tool, artifacts and work (a
# folder for the run's files) and returns.
window_test_steps() {
  if [ "${1:-}" = "--steps" ]; then
    program=$2 close_tool=$3 printer_tool=$4 artifacts=$5 work=$6
    return 0
  fi
  if [ $# -ne 6 ]; then
    echo "usage: $0 PROGRAM ATOL_LIBRARY REGISTER_CONNECTION_TOOL PRIVATE_PRINTER_TOOL CLOSE_WINDOW_TOOL ARTIFACTS" >&2
    exit 2
  fi
  local atol_library=$2 register_tool=$3 status=0
  program=$1 printer_tool=$4 close_tool=$5 artifacts=$6
  work=$(mktemp -d -t brovik-window-XXXXXX)
  XVFB_PID=
  trap '[ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
  mkdir -p "$artifacts"
  rm -f "$artifacts"/*.png
  start_display "$work"
  # The desktop libraries keep caches for the life of the process; the program's own
  # allocations stay checked. The web view's libraries, loaded at run time by the label's render
  # child, hand out thread-local blocks on which LeakSanitizer's tracer faults: thread-local
  # storage is not scanned for references (use_tls=0), which can only report more leaks. The
  # suppressions used are not listed: a test reads some runs' error output line by line.
  export LSAN_OPTIONS="suppressions=$window_driver_dir/../support/lsan_desktop.supp:print_suppressions=0:use_tls=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  "$window_driver_dir/demo_session.sh" "$work/session" "$atol_library" "$register_tool" "$printer_tool" \
    "$0" --steps "$program" "$close_tool" "$printer_tool" "$artifacts" "$work" || status=$?
  exit "$status"
}

# What a sanitized PROGRAM is started with in LD_PRELOAD. Mesa unloads its GL driver when the
# display closes, after which LeakSanitizer can no longer name it in the suppressions.
# Preloaded, the driver stays to the end of the process; the sanitizer's runtime must come
# first. Only the program gets it.
program_preload() {
  local asan_runtime gl_driver=/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so
  asan_runtime=$(ldd "$1" | awk '/libasan/ {print $3}')
  [ -n "$asan_runtime" ] && [ -e "$gl_driver" ] && echo "$asan_runtime $gl_driver"
  return 0
}

# Asks the window to close as a window manager's close button does and waits for the program
# started as PROGRAM_PID to end, which it must do with code 0.
close_and_wait() {
  "$close_tool" "Brovik Розница" || fail "the window could not be asked to close"
  for _ in $(seq 1 300); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$program_pid" 2>/dev/null && fail "the program is still running 30 s after its window was closed"
  local status=0
  wait "$program_pid" || status=$?
  program_pid=
  [ "$status" -eq 0 ] || fail "the program ended with $status"
}

# Whether the register's shift is open ("true") or closed ("false") with N documents made.
register_shift() {
  /usr/bin/python3 - "$BROVIK_ATOL_STATE" "$1" "$2" <<'PY'
import json, sys
try:
    state = json.load(open(sys.argv[1], encoding="utf-8"))
except (FileNotFoundError, ValueError):
    sys.exit(1)
open_wanted = sys.argv[2] == "true"
sys.exit(0 if state["shift"]["open"] == open_wanted and len(state["documents"]) == int(sys.argv[3]) else 1)
PY
}

# A step of the shift screen: BUTTON (the name of its place's array, 'open_shift[@]'), then the
# confirmation, until the register's shift is STATE with DOCUMENTS made. A click the window has
# not laid out yet is lost, so the step is asked for again until the register shows it done.
shift_step() {
  local what=$1 button=$2 state=$3 documents=$4 attempt end
  for attempt in $(seq 1 5); do
    click ${!button}
    click "${confirm[@]}"
    end=$((SECONDS + 20))
    while ! register_shift "$state" "$documents" && [ "$SECONDS" -lt "$end" ]; do sleep 0.1; done
    register_shift "$state" "$documents" && return 0
  done
  fail "$what"
}
