#!/usr/bin/env bash
# A cash sale in the real window, end to end: the shipped program on a private X display
# against the stand-in web service and the stand-in ATOL register (tests/app/demo_session.sh).
# The cashier signs in, opens a shift, scans a product's barcode (typed as a scanner types it,
# with Enter) and pays in cash with change. The register is made slow just after it has made
# the sale's document, and the window is killed (SIGKILL) while the receipt child waits there;
# started again, the window takes the sale up where it stopped. Checked by what the peers and
# the store hold, never by pixels: the cart's draft row, one sale document on the register, one
# sale stored, and the sale sent to the web service. Screenshots go to ARTIFACTS.
#
#   tests/app/cash_sale_test.sh PROGRAM ATOL_LIBRARY REGISTER_CONNECTION_TOOL PRIVATE_PRINTER_TOOL CLOSE_WINDOW_TOOL
#     ARTIFACTS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_driver.sh"

fail() { window_test_failed "$@"; }

window_test_steps "$@"
# The demo cashier's account store; «Тверская, 12» (11) is the store the session starts in.
store_db="$XDG_DATA_HOME/Brovik.retail/5001-7001/retail.sqlite"
export BROVIK_ATOL_KNOBS="$work/atol-knobs.json"
echo '{}' >"$BROVIK_ATOL_KNOBS"
program_pid=

# Read-only, so that a look into the store never takes a lock the program could wait for.
query() { /usr/bin/sqlite3 -cmd ".timeout 5000" "file:$store_db?mode=ro" "$1" 2>/dev/null; }
query_is() { [ "$(query "$1")" = "$2" ]; }

# The register's documents of one kind.
register_documents() {
  /usr/bin/python3 - "$BROVIK_ATOL_STATE" "$1" <<'PY'
import json, sys
try:
    state = json.load(open(sys.argv[1], encoding="utf-8"))
except (FileNotFoundError, ValueError):
    print(-1)
    sys.exit(0)
print(sum(1 for d in state["documents"] if d["kind"] == sys.argv[2]))
PY
}
sale_documents_are() { [ "$(register_documents sale)" = "$1" ]; }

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

start_program
sign_in_demo_cashier
wait_until "the catalogue is imported" 90 query_is "SELECT count(*) > 0 FROM catalog" 1

# A product to scan: the first with a barcode (every product of the demo sells on its register).
read -r product_id barcode price_minor < <(query "SELECT payload FROM catalog ORDER BY product_id" | /usr/bin/python3 -c '
import json, sys
for line in sys.stdin:
    p = json.loads(line)
    codes = p.get("barcodes") or []
    if codes:
        print(p["id"], codes[0], p["reference_price_minor"])
        break
')
[ -n "${barcode:-}" ] || fail "the demo catalogue has no product to sell"

click "${nav_shift[@]}"
shift_step "the shift opens on the register" 'open_shift[@]' true 1

# The scan: the barcode typed into the sale screen's field, then Enter.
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
draft_holds "$barcode" ||
  fail "the scanned product's line is in the stored draft"
shot "$artifacts/scanned.png"

# Cash with change: a hundred roubles more than the price.
received=$(((price_minor + 10000) / 100))
# The register makes the sale's document and then keeps the receipt child waiting.
echo '{"libfptr_close_receipt": {"hang": "after", "hang_seconds": 8}}' >"$BROVIK_ATOL_KNOBS"
pay() {
  click "${cash_button[@]}"
  sleep 1
  click "${received_field[@]}"
  clear_field
  type_text "$received"
  sleep 0.3
  shot "$artifacts/cash.png"
  click "${confirm_cash[@]}"
  sleep 0.5
  query_is "SELECT count(*) FROM checkouts" 1
}
for _ in $(seq 1 5); do pay && break; done
query_is "SELECT count(*) FROM checkouts" 1 || fail "the confirmed cash records the checkout"

# The receipt child waits on the register after the document; the window is killed meanwhile.
hung_child() {
  /usr/bin/python3 - "$BROVIK_ATOL_LOG" <<'PY'
import json, sys
try:
    lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
except FileNotFoundError:
    sys.exit(1)
for line in lines:
    r = json.loads(line)
    if r.get("call") == "hang" or ("hang" in json.dumps(r) and r.get("call", "").endswith("close_receipt")):
        print(r["pid"])
        sys.exit(0)
sys.exit(1)
PY
}
wait_until "the receipt child reaches the slow register" 60 hung_child
child=$(hung_child)
sale_documents_are 1 || fail "the sale's document is on the register before the window is killed"
kill -KILL "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=
# The orphaned child finishes its wait and ends; the register is quick again for the restart.
echo '{}' >"$BROVIK_ATOL_KNOBS"
wait_until "the orphaned receipt child ends" 60 sh -c "! kill -0 $child 2>/dev/null"

# Started again: the saved session is restored and the recorded checkout resumed at once.
start_program
wait_until "the resumed sale is stored" 90 query_is "SELECT count(*) FROM sales" 1
wait_until "the checkout is complete" 30 query_is "SELECT phase FROM checkouts" Complete
wait_until "the sale reaches the web service" 60 answered POST /api/order-submissions 201
wait_until "the sale is marked sent" 30 query_is "SELECT count(*) FROM sales WHERE remote_id IS NOT NULL" 1
sale_documents_are 1 || fail "the register made $(register_documents sale) sale documents"
query_is "SELECT count(*) FROM sales" 1 || fail "the store holds $(query 'SELECT count(*) FROM sales') sales"
query_is "SELECT count(*) FROM drafts WHERE store_id=11" 0 || fail "the sold cart's draft is left"

click "${sales_button[@]}"
sleep 1
shot "$artifacts/queue.png"

close_and_wait
echo "PASS: scanned, paid in cash with change, killed during the receipt, resumed: one document, one sale, sent"
