#!/usr/bin/env bash
# A VikiDriver receipt printed after the workstation gave up on it, completed in the real window
# from the printed receipt: the shipped program on a private X display against the stand-ins of
# tests/app/demo_session.sh with the demo's VikiDriver register (DEMO_REGISTER=viki). The cashier
# scans a product and pays in cash; the service holds the purchase past the client's time-out
# (shortened through BROVIK_TEST_DEADLINES, as is the settle time) and prints it later, so the
# payment ends as an unknown result. Once the service has printed and the settle time has
# passed, "Проверить результат и продолжить" reads the register, which shows the receipt by its
# number alone, and the window asks for its requisites. The window is killed and started again:
# the restored session comes back to the same form. The cashier types the fiscal sign and the
# shift number from the register's paper; the sale is stored, sent to the web service and shown
# in the sales window. Checked in the register's state, the store, the journal and the web
# service's log, never by pixels; screenshots go to ARTIFACTS.
#
#   tests/app/late_receipt_window_test.sh PROGRAM ATOL_LIBRARY REGISTER_CONNECTION_TOOL CLOSE_WINDOW_TOOL ARTIFACTS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_driver.sh"

fail() { window_test_failed "$@"; }

export DEMO_REGISTER=viki
window_test_steps "$@"
store_db="$XDG_DATA_HOME/Brovik.retail/5001-7001/retail.sqlite"
journal_db="$XDG_DATA_HOME/Brovik.retail/device-journal.sqlite3"
# The purchase's client gives up after 2 s; the service carries the purchase out 5 s after it
# came. The settle time is 3 s, and the test waits for the service before it asks: the reading
# then finds the receipt made.
export BROVIK_TEST_DEADLINES="device-http=2000,viki-settle=3000,viki-settle-recheck=300"
program_pid=

# Read-only, so that a look into the store never takes a lock the program could wait for.
query() { /usr/bin/sqlite3 -cmd ".timeout 5000" "file:$store_db?mode=ro" "$1" 2>/dev/null; }
query_is() { [ "$(query "$1")" = "$2" ]; }

# What the register's state file says: the number of sale documents ("sales"), or the last
# document's "fiscal_sign" or "shift", as its paper shows them.
register() {
  /usr/bin/python3 - "$VIKI_STATE" "$1" <<'PY'
import json, sys
try:
    state = json.load(open(sys.argv[1], encoding="utf-8"))
except (FileNotFoundError, ValueError):
    print(-1)
    sys.exit(0)
documents = state.get("documents", [])
if sys.argv[2] == "sales":
    print(sum(1 for d in documents if d["kind"] == "sale"))
else:
    print(documents[-1][sys.argv[2]] if documents else "")
PY
}
register_is() { [ "$(register "$1")" = "$2" ]; }

# How many purchases the service was sent, and whether it has carried out every one it held.
purchases() { grep -c '"path": "/documents/purchase"' "$VIKI_LOG" 2>/dev/null || true; }
service_caught_up() { [ "$(grep -c '"acts_after"' "$VIKI_LOG" || true)" = "$(grep -c '"held_for"' "$VIKI_LOG" || true)" ]; }

# Whether the stored draft of «Тверская, 12» (11) holds the product with the barcode CODE.
draft_holds() {
  query "SELECT payload FROM drafts WHERE store_id=11" | /usr/bin/python3 -c '
import json, sys
text = sys.stdin.read()
sys.exit(0 if text and any(sys.argv[1] in (l["product"].get("barcodes") or []) for l in json.loads(text)["lines"]) else 1)
' "$1"
}

start_program() {
  LD_PRELOAD="$(program_preload "$program")" "$program" >>"$work/program.out" 2>&1 &
  program_pid=$!
  wait_for_window
}

# Waits until the window "Реквизиты чека" is drawn (its title bar's colour at a point of it),
# only so that the cashier's clicks land on it.
requisites_window_shown() { [ "$(pixel "${requisites_title_bar[@]}")" = "$requisites_title_colour" ]; }

start_program
sign_in_demo_cashier
wait_until "the catalogue is imported" 90 query_is "SELECT count(*) > 0 FROM catalog" 1

# A product the store may sell: a barcode, a price, and the organisation whose INN the service gives.
read -r barcode price_minor < <(query "SELECT payload FROM catalog" | /usr/bin/python3 -c '
import json, sys
for line in sys.stdin:
    p = json.loads(line)
    codes = p.get("barcodes") or []
    price = p.get("reference_price_minor")
    if codes and price and (p.get("details") or {}).get("organization_id") == 301:
        print(codes[0], price)
        break
')
[ -n "${barcode:-}" ] || fail "the demo catalogue has no product to sell"

# The register, registered to the INN of the product's organisation (301), has its shift open.
/usr/bin/python3 - "$VIKI_STATE" <<'PY'
import json, sys, time
json.dump({"inn": "7707083893", "shift": {"open": True, "number": 3, "opened_at": int(time.time())}},
          open(sys.argv[1], "w", encoding="utf-8"))
PY

click "${nav_selling[@]}"
scan() {
  click "${scan_field[@]}"
  clear_field
  type_text "$barcode"
  press Return
  sleep 0.5
  draft_holds "$barcode"
}
for _ in $(seq 1 20); do scan && break; done
draft_holds "$barcode" || fail "the scanned product's line is in the stored draft"

# The service takes the purchase and carries it out only after the client has given up.
echo '{"/documents/purchase": {"act_after": 5}}' >"$VIKI_KNOBS"
received=$(((price_minor + 10000) / 100))
pay() {
  click "${cash_button[@]}"
  sleep 1
  click "${received_field[@]}"
  clear_field
  type_text "$received"
  sleep 0.3
  click "${confirm_cash[@]}"
  sleep 0.5
  query_is "SELECT count(*) FROM checkouts" 1
}
for _ in $(seq 1 5); do pay && break; done
query_is "SELECT count(*) FROM checkouts" 1 || fail "the confirmed cash records the checkout"
wait_until "the purchase reaches the service" 60 sh -c "[ \"\$(grep -c '\"acts_after\"' '$VIKI_LOG' || true)\" -ge 1 ]"
echo '{}' >"$VIKI_KNOBS"
wait_until "the service prints the held purchase" 60 service_caught_up
register_is sales 1 || fail "the service made $(register sales) sale documents"
sleep 3
shot "$artifacts/unknown-result.png"
query_is "SELECT phase FROM checkouts" FiscalPending || fail "the unknown result leaves the checkout waiting for its receipt"

# Past the settle time the cashier asks again: the register shows the receipt by its number.
sleep 4
ask_again() {
  click "${check_and_continue[@]}"
  end=$((SECONDS + 30))
  while ! requisites_window_shown && [ "$SECONDS" -lt "$end" ]; do sleep 0.2; done
  requisites_window_shown
}
for _ in $(seq 1 5); do ask_again && break; done
requisites_window_shown || fail "the requisites form is offered"
sleep 0.5
shot "$artifacts/requisites-form.png"
[ "$(purchases)" = 1 ] || fail "the service was sent $(purchases) purchases"

# Killed and started again: the restored session takes the checkout up and the form comes back.
kill -KILL "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=
start_program
wait_until "the restored session comes back to the requisites form" 120 requisites_window_shown
sleep 0.5
shot "$artifacts/requisites-form-restarted.png"

# The requisites typed off the register's paper.
sign=$(register fiscal_sign)
shift_number=$(register shift)
type_requisites() {
  click "${requisites_sign[@]}"
  clear_field
  type_text "$sign"
  click "${requisites_shift[@]}"
  clear_field
  type_text "$shift_number"
  sleep 0.3
  shot "$artifacts/requisites-typed.png"
  click "${requisites_submit[@]}"
  end=$((SECONDS + 30))
  while ! query_is "SELECT count(*) FROM sales" 1 && [ "$SECONDS" -lt "$end" ]; do sleep 0.2; done
  query_is "SELECT count(*) FROM sales" 1
}
for _ in $(seq 1 5); do type_requisites && break; done
query_is "SELECT count(*) FROM sales" 1 || fail "the typed requisites store the sale"
wait_until "the checkout is complete" 30 query_is "SELECT phase FROM checkouts" Complete
wait_until "the sale reaches the web service" 60 answered POST /api/order-submissions 201
wait_until "the sale is marked sent" 30 query_is "SELECT count(*) FROM sales WHERE remote_id IS NOT NULL" 1
query "SELECT payload FROM sales" | /usr/bin/python3 -c '
import json, sys
fiscal = json.loads(sys.stdin.read())["fiscal"]
sys.exit(0 if fiscal["fiscal_sign"] == sys.argv[1] and fiscal["shift_number"] == int(sys.argv[2])
         and fiscal["document_number"] == 1 else 1)
' "$sign" "$shift_number" || fail "the stored sale carries the receipt's number and the typed requisites"
register_is sales 1 || fail "the register made $(register sales) sale documents"
[ "$(purchases)" = 1 ] || fail "the service was sent $(purchases) purchases"
[ "$(/usr/bin/sqlite3 "file:$journal_db?mode=ro" "SELECT count(*) FROM device_receipts")" = 0 ] ||
  fail "the journal's row outlived the sale"

click "${sales_button[@]}"
sleep 1
shot "$artifacts/sales-window.png"

close_and_wait
echo "PASS: printed after the time-out, read by its number after the settle time, the requisites form again after a restart, typed from the paper: one document, one sale, sent"
