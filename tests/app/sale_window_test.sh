#!/usr/bin/env bash
# A scan in the real window: the shipped program on a private X display against the stand-ins
# (tests/app/demo_session.sh), signed in as the demo cashier, with the store's catalogue
# imported. A barcode typed into the scan field with Enter puts the product in the cart and
# stores the draft; the same code typed again without a click lands in the field and makes it
# two. Checked in the program's store file, never by pixels; a screenshot of the sale screen
# goes to ARTIFACTS.
#
#   tests/app/sale_window_test.sh PROGRAM ATOL_LIBRARY REGISTER_CONNECTION_TOOL PRIVATE_PRINTER_TOOL CLOSE_WINDOW_TOOL
#     ARTIFACTS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_driver.sh"

fail() { window_test_failed "$@"; }

window_test_steps "$@"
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

LD_PRELOAD="$(program_preload "$program")" "$program" >"$work/program.out" 2>&1 &
program_pid=$!
wait_for_window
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

close_and_wait
echo "PASS: a barcode typed with Enter put its product in the stored draft, twice without a click"
