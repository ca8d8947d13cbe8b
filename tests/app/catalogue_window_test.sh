#!/usr/bin/env bash
# The catalogue in the real program on a private X display, against the stand-in web service
# (tests/app/demo_session.sh): signed in, the first import fetched, the grouped list, a search
# by barcode and one by name, each followed by "В корзину" on the first row, whose product the
# card shows with its model's stock asked of the web service. Outcomes are read from the web
# stand-in's request log (the stock asked for exactly the sizes of the model found); the
# screenshots of each step go to ARTIFACTS.
#
#   tests/app/catalogue_window_test.sh PROGRAM ATOL_LIBRARY REGISTER_CONNECTION_TOOL PRIVATE_PRINTER_TOOL ARTIFACTS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_driver.sh"

fail() { window_test_failed "$@"; }

if [ "${1:-}" != "--steps" ]; then
  if [ $# -ne 5 ]; then
    echo "usage: $0 PROGRAM ATOL_LIBRARY REGISTER_CONNECTION_TOOL PRIVATE_PRINTER_TOOL ARTIFACTS" >&2
    exit 2
  fi
  program=$1 atol_library=$2 register_tool=$3 printer_tool=$4 artifacts=$5
  work=$(mktemp -d -t brovik-catalogue-XXXXXX)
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
  "$here/demo_session.sh" "$work/session" "$atol_library" "$register_tool" "$printer_tool" \
    "$0" --steps "$program" "$artifacts" "$work" || status=$?
  exit "$status"
fi

shift
program=$1 artifacts=$2 work=$3
program_pid=

# How many stock requests the web stand-in answered, and whether the last one asked for
# exactly COUNT products.
stock_requests() {
  /usr/bin/python3 - "$STAND_IN_WEB_LOG" <<'PY'
import json, sys
n = sum(1 for line in open(sys.argv[1], encoding="utf-8")
        if json.loads(line)["path"].endswith("/api/wms/stock/find") and json.loads(line)["status"] == 200)
print(n)
PY
}
last_stock_asked_for() {
  /usr/bin/python3 - "$STAND_IN_WEB_LOG" "$1" <<'PY'
import json, sys
asked = [r for r in map(json.loads, open(sys.argv[1], encoding="utf-8"))
         if r["path"].endswith("/api/wms/stock/find") and r["status"] == 200]
ids = [v for k, v in asked[-1]["query_pairs"] if k == "productIds"] if asked else []
ids = ",".join(ids).split(",") if ids else []
sys.exit(0 if len(ids) == int(sys.argv[2]) else 1)
PY
}
more_stock_than() { [ "$(stock_requests)" -gt "$1" ]; }

# Searches for TEXT (typed: the display's keyboard has the Cyrillic letters, see
# start_display), puts the first row into the cart, and waits for the card's stock request.
search_and_take_first() {
  local text=$1 shot_name=$2 before
  click "${catalogue_search[@]}"
  clear_field
  type_text "$text"
  sleep 0.5
  shot "$artifacts/$shot_name-list.png"
  before=$(stock_requests)
  click "${first_row_cart[@]}"
  wait_until "the card asks the stock after «$text»" 30 more_stock_than "$before"
  sleep 0.5
  shot "$artifacts/$shot_name-card.png"
}

LD_PRELOAD= "$program" >"$work/program.out" 2>&1 &
program_pid=$!
wait_for_window
sign_in_demo_cashier
# A store that never held a catalogue imports it at the session's start.
wait_until "the first import fetches the catalogue" 60 answered GET /api/product/find 200
shot "$artifacts/import.png"
click "${nav_products[@]}"
sleep 1
shot "$artifacts/grouped-list.png"

# One product carries the barcode: its model has one size, so the stock is asked for one.
search_and_take_first 4608132726353 barcode
last_stock_asked_for 1 || fail "the barcode's product was not the one put into the cart"
# «Джинсы широкие» come in five sizes, all asked for when the first of them is taken.
search_and_take_first "широкие" name
last_stock_asked_for 5 || fail "the card of «Джинсы широкие» did not ask for its five sizes"

kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=
echo "PASS: imported, listed by model, found by barcode and by name, the card's stock asked for each model's sizes"
