# Sourced by the window tests of a cash sale (tests/app/cash_sale_test.sh,
# tests/app/late_receipt_window_test.sh) after window_driver.sh, inside demo_session.sh: the demo
# cashier's store read without taking a lock, the program started again, a product the demo
# store may sell, its scan and its payment in cash, and what a register's state file shows.
#
# Every function expects `fail` to be defined by the script that sources this file, and
# `program`, `work` and `artifacts` as window_test_steps sets them.

# The demo cashier's account store; «Тверская, 12» (11) is the store the session starts in.
store_db="$XDG_DATA_HOME/Brovik.retail/5001-7001/retail.sqlite"
program_pid=

# Read-only, so that a look into the store never takes a lock the program could wait for: a
# reader that opens it for writing can make the program's writes fail.
query() { /usr/bin/sqlite3 -cmd ".timeout 5000" "file:$store_db?mode=ro" "$1" 2>/dev/null; }
query_is() { [ "$(query "$1")" = "$2" ]; }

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

# "ID BARCODE PRICE_MINOR" of a product of the imported catalogue the store may sell: a barcode,
# a price, and the organisation (301) whose INN the service gives.
sellable_product() {
  query "SELECT payload FROM catalog" | /usr/bin/python3 -c '
import json, sys
for line in sys.stdin:
    p = json.loads(line)
    codes = p.get("barcodes") or []
    price = p.get("reference_price_minor")
    if codes and price and (p.get("details") or {}).get("organization_id") == 301:
        print(p["id"], codes[0], price)
        break
'
}

# The barcode typed into the sale screen's field with Enter, as a scanner types it, until the
# stored draft holds its product (the catalogue is indexed off the window's thread after the
# import, and finds nothing until then).
scan_into_cart() {
  local barcode=$1
  click "${nav_selling[@]}"
  for _ in $(seq 1 20); do
    click "${scan_field[@]}"
    clear_field
    type_text "$barcode"
    press Return
    sleep 0.5
    draft_holds "$barcode" && return 0
  done
  fail "the scanned product's line is in the stored draft"
}

# The cash button, RECEIVED roubles typed into the cash window and its confirmation, until the
# store holds the checkout; the cash window is shot into SHOT when one is named.
pay_cash() {
  local received=$1 shot_file=${2:-}
  for _ in $(seq 1 5); do
    click "${cash_button[@]}"
    sleep 1
    click "${received_field[@]}"
    clear_field
    type_text "$received"
    sleep 0.3
    [ -n "$shot_file" ] && shot "$shot_file"
    click "${confirm_cash[@]}"
    sleep 0.5
    query_is "SELECT count(*) FROM checkouts" 1 && return 0
  done
  fail "the confirmed cash records the checkout"
}

# What a register's STATE file shows: "sales", the number of its sale documents, or a field of
# its last document ("fiscal_sign", "shift") as the document's paper shows it.
register_state() {
  /usr/bin/python3 - "$1" "$2" <<'PY'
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
