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
source "$here/cash_sale_steps.sh"
export BROVIK_ATOL_KNOBS="$work/atol-knobs.json"
echo '{}' >"$BROVIK_ATOL_KNOBS"

register_documents() { register_state "$BROVIK_ATOL_STATE" sales; }
sale_documents_are() { [ "$(register_documents)" = "$1" ]; }

start_program
sign_in_demo_cashier
wait_until "the catalogue is imported" 90 query_is "SELECT count(*) > 0 FROM catalog" 1

read -r product_id barcode price_minor < <(sellable_product)
[ -n "${barcode:-}" ] || fail "the demo catalogue has no product to sell"

click "${nav_shift[@]}"
shift_step "the shift opens on the register" 'open_shift[@]' true 1

scan_into_cart "$barcode"
shot "$artifacts/scanned.png"

# Cash with change: a hundred roubles more than the price.
received=$(((price_minor + 10000) / 100))
# The register makes the sale's document and then keeps the receipt child waiting.
echo '{"libfptr_close_receipt": {"hang": "after", "hang_seconds": 8}}' >"$BROVIK_ATOL_KNOBS"
pay_cash "$received" "$artifacts/cash.png"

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
sale_documents_are 1 || fail "the register made $(register_documents) sale documents"
query_is "SELECT count(*) FROM sales" 1 || fail "the store holds $(query 'SELECT count(*) FROM sales') sales"
query_is "SELECT count(*) FROM drafts WHERE store_id=11" 0 || fail "the sold cart's draft is left"

click "${sales_button[@]}"
sleep 1
shot "$artifacts/queue.png"

close_and_wait
echo "PASS: scanned, paid in cash with change, killed during the receipt, resumed: one document, one sale, sent"
