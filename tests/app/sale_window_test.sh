#!/usr/bin/env bash
# A scan in the real window: the shipped program on a private X display against the stand-ins
# (tests/app/demo_session.sh), signed in as the demo cashier, with the store's catalogue
# imported. A barcode typed into the scan field with Enter puts the product in the cart and
# stores the draft; the same code typed again without a click lands in the field and makes it
# two. Checked in the program's store file, never by pixels; a screenshot of the sale screen
# goes to ARTIFACTS.
#
#   tests/app/sale_window_test.sh PROGRAM ATOL_LIBRARY REGISTER_CONNECTION_TOOL CLOSE_WINDOW_TOOL ARTIFACTS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_driver.sh"

fail() {
  echo "FAIL: $*" >&2
  [ -n "${artifacts:-}" ] && /usr/bin/import -display "$DISPLAY" -window root "$artifacts/sale-failure.png" 2>/dev/null
  [ -n "${program_pid:-}" ] && kill "$program_pid" 2>/dev/null
  [ -n "${work:-}" ] && [ -f "$work/program.out" ] && tail -n 40 "$work/program.out" >&2
  exit 1
}

if [ "${1:-}" != "--steps" ]; then
  if [ $# -ne 5 ]; then
    echo "usage: $0 PROGRAM ATOL_LIBRARY REGISTER_CONNECTION_TOOL CLOSE_WINDOW_TOOL ARTIFACTS" >&2
    exit 2
  fi
  program=$1 atol_library=$2 register_tool=$3 close_tool=$4 artifacts=$5
  work=$(mktemp -d -t brovik-sale-window-XXXXXX)
  XVFB_PID=
  finish() {
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null || true
    rm -rf "$work"
  }
  trap finish EXIT
  mkdir -p "$artifacts"
  rm -f "$artifacts"/sale*.png
  start_display "$work"
  export LSAN_OPTIONS="suppressions=$here/../support/lsan_desktop.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  status=0
  "$here/demo_session.sh" "$work/session" "$atol_library" "$register_tool" \
    "$0" --steps "$program" "$close_tool" "$artifacts" "$work" || status=$?
  exit "$status"
fi

shift
program=$1 close_tool=$2 artifacts=$3 work=$4
store_file="$XDG_DATA_HOME/Brovik.retail/5001-7001/retail.sqlite"
program_pid=

# Asks the store file: "code" prints a barcode of the first product that has one; "quantity
# CODE" succeeds when the draft of «Тверская, 12» (11) holds its product, printing the quantity.
store() {
  /usr/bin/python3 - "$store_file" "$@" <<'PY'
import json, sqlite3, sys
try:
    db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True, timeout=5)
    if sys.argv[2] == "code":
        for (payload,) in db.execute("SELECT payload FROM catalog ORDER BY product_id"):
            codes = json.loads(payload).get("barcodes") or []
            if codes:
                print(codes[0])
                sys.exit(0)
        sys.exit(1)
    row = db.execute("SELECT payload FROM drafts WHERE store_id=11").fetchone()
except sqlite3.Error:
    sys.exit(1)
if row is None:
    sys.exit(1)
for line in json.loads(row[0])["lines"]:
    if sys.argv[3] in (line["product"].get("barcodes") or []):
        print(line["quantity"])
        sys.exit(0)
sys.exit(1)
PY
}
scanned_once() { [ "$(store quantity "$code" 2>/dev/null)" = "$1" ]; }
running() { kill -0 "$program_pid" 2>/dev/null; }

preload=
asan_runtime=$(ldd "$program" | awk '/libasan/ {print $3}')
gl_driver=/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so
[ -n "$asan_runtime" ] && [ -e "$gl_driver" ] && preload="$asan_runtime $gl_driver"

LD_PRELOAD="$preload" "$program" >"$work/program.out" 2>&1 &
program_pid=$!
wait_until "the window appears" 30 one_window
sign_in_demo_cashier
# A store without a catalogue imports it at the session's start.
wait_until "the catalogue is imported" 60 eval "store code >/dev/null"
code=$(store code)

# The catalogue is indexed off the window's thread after the import; until it is in place a
# scan finds nothing, so the scan is repeated until the draft holds the product.
for attempt in $(seq 1 20); do
  click "${scan_field[@]}"
  clear_field
  type_text "$code"
  press Return
  end=$((SECONDS + 3))
  while ! scanned_once 1 && [ "$SECONDS" -lt "$end" ]; do sleep 0.1; done
  scanned_once 1 && break
done
scanned_once 1 || fail "the scanned product reaches the stored draft"

# The field keeps the keyboard: the next scan needs no click.
type_text "$code"
press Return
wait_until "the second scan makes two" 10 scanned_once 2
shot "$artifacts/sale.png"

"$close_tool" "Brovik Розница" || fail "the window could not be asked to close"
for _ in $(seq 1 300); do
  running || break
  sleep 0.1
done
running && fail "the program is still running 30 s after its window was closed"
status=0
wait "$program_pid" || status=$?
program_pid=
[ "$status" -eq 0 ] || fail "the program ended with $status"
echo "PASS: a barcode typed with Enter put its product in the stored draft, twice without a click"
