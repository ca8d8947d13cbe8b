#!/usr/bin/env bash
# A register connected from the equipment settings, as a cashier at a new workstation does it:
# the real program on a private X display (Xvfb) beside the stand-in web service and the ATOL
# stand-in register (tests/app/demo_session.sh), with no connection saved beforehand. The
# cashier types the register's serial number, the driver library's path and their name into
# the equipment tab and presses "Проверить связь". The outcome is read from what the register
# was asked (its call log: the status query that answers with its serial number) and from the
# connection the program stored for the store, never from pixels. Screenshots of the tab, the
# filled form and the checked connection go to ARTIFACTS.
#
#   tests/app/equipment_test.sh PROGRAM ATOL_LIBRARY PRIVATE_PRINTER_TOOL CLOSE_WINDOW_TOOL ARTIFACTS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_driver.sh"

fail() { window_test_failed "$@"; }

if [ "${1:-}" != "--steps" ]; then
  if [ $# -ne 5 ]; then
    echo "usage: $0 PROGRAM ATOL_LIBRARY PRIVATE_PRINTER_TOOL CLOSE_WINDOW_TOOL ARTIFACTS" >&2
    exit 2
  fi
  program=$1 atol_library=$2 printer_tool=$3 close_tool=$4 artifacts=$5
  work=$(mktemp -d -t brovik-equipment-XXXXXX)
  XVFB_PID=
  finish() {
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null || true
    rm -rf "$work"
  }
  trap finish EXIT
  mkdir -p "$artifacts"
  rm -f "$artifacts"/*.png
  start_display "$work"
  export LSAN_OPTIONS="suppressions=$here/../support/lsan_desktop.supp:print_suppressions=0:use_tls=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  status=0
  # No tool saves a connection before the start (true(1) takes the place of the demo's): the
  # only connection the register can be reached through is the one typed below.
  "$here/demo_session.sh" "$work/session" "$atol_library" /bin/true "$printer_tool" \
    "$0" --steps "$program" "$atol_library" "$close_tool" "$artifacts" "$work" || status=$?
  exit "$status"
fi

shift
program=$1 atol_library=$2 close_tool=$3 artifacts=$4 work=$5
program_pid=
serial=00106700000001
# Latin letters: xdotool types a letter outside the display's keyboard map by remapping a key
# for it, which the window can read before the map has changed, and the letter is lost.
cashier="Kassir Test"

# Whether the register answered a status query with its serial number (the driver's check
# that the register at the end of the line is the one configured).
register_checked() {
  /usr/bin/python3 - "$BROVIK_ATOL_LOG" "$serial" <<'PY'
import json, sys
try:
    lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
except FileNotFoundError:
    sys.exit(1)
calls = [json.loads(line) for line in lines]
queried = any(c["call"] == "libfptr_query_data" and c.get("result") == 0 for c in calls)
serial_read = any(c["call"] == "libfptr_get_param_str" and c.get("value") == sys.argv[2] for c in calls)
sys.exit(0 if queried and serial_read else 1)
PY
}

# The connection the program stored for the demo's first store, as JSON; empty when none.
stored_connection() {
  /usr/bin/python3 - "$XDG_DATA_HOME" <<'PY'
import glob, sqlite3, sys
for path in glob.glob(sys.argv[1] + "/Brovik.retail/**/retail.sqlite", recursive=True):
    db = sqlite3.connect("file:" + path + "?mode=ro", uri=True)
    try:
        row = db.execute("SELECT value FROM metadata WHERE key = 'fiscal_config_11'").fetchone()
    except sqlite3.Error:
        continue
    if row:
        print(row[0])
PY
}

LD_PRELOAD="$(program_preload "$program")" "$program" >"$work/program.out" 2>&1 &
program_pid=$!
wait_for_window
sign_in_demo_cashier
[ -z "$(stored_connection)" ] || fail "a connection was stored before the cashier typed one"

click "${nav_settings[@]}"
click "${equipment_tab[@]}"
shot "$artifacts/equipment-tab.png"
click "${register_serial[@]}"
type_text "$serial"
click "${register_library[@]}"
type_text "$atol_library"
# The cashier's field and the buttons lie below the tab's first view: scrolled to its end.
/usr/bin/xdotool mousemove --sync "${equipment_tab_scroll[@]}" click --repeat 12 --delay 30 5
sleep 0.4
click "${register_cashier_scrolled[@]}"
type_text "$cashier"
shot "$artifacts/equipment-filled.png"
click "${register_check_scrolled[@]}"
wait_until "the register answers the check from the settings" 30 register_checked
sleep 0.5
shot "$artifacts/equipment-checked.png"

connection=$(stored_connection)
/usr/bin/python3 - "$connection" "$serial" "$atol_library" "$cashier" <<'PY' || fail "the stored connection is $connection"
import json, sys
config = json.loads(sys.argv[1])
sys.exit(0 if config["serial"] == sys.argv[2] and config["library"] == sys.argv[3] and config["cashier"] == sys.argv[4] else 1)
PY

close_and_wait
echo "PASS: a connection typed in the equipment settings was stored and checked on the ATOL register"
