#!/usr/bin/env bash
# A VikiDriver receipt printed after the workstation gave up on it, completed in the real window
# from the printed receipt: the shipped program on a private X display against the stand-ins of
# tests/app/demo_session.sh with the demo's VikiDriver register (DEMO_REGISTER=viki). The cashier
# scans a product and pays in cash; the service holds the purchase past the client's time-out
# (shortened through BROVIK_TEST_DEADLINES, as is the settle time) and prints it later, so the
# payment ends as an unknown result, which says at once from what time the register can be read.
# "Проверить результат и продолжить" pressed during the settle time reads nothing and says the
# same time. Once the service has
# printed and the settle time has passed, the same button reads the register, which shows the
# receipt by its number alone, and the window asks for its requisites, with the sale's total and
# store to match the paper with. The cashier types the fiscal sign twice with a slip of the hand
# in the second: nothing is sent. The window is killed and started again: the restored session
# comes back to the same form. The cashier types the fiscal sign and the shift number from the
# register's paper, each twice; the sale is stored once, sent to the web service and shown in
# the sales window. Checked in the register's state, the store, the journal and the logs of the
# web service and the register's, never by pixels; screenshots go to ARTIFACTS.
#
#   tests/app/late_receipt_window_test.sh PROGRAM ATOL_LIBRARY REGISTER_CONNECTION_TOOL PRIVATE_PRINTER_TOOL CLOSE_WINDOW_TOOL
#     ARTIFACTS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_driver.sh"

fail() { window_test_failed "$@"; }

export DEMO_REGISTER=viki
window_test_steps "$@"
source "$here/cash_sale_steps.sh"
journal_db="$XDG_DATA_HOME/Brovik.retail/device-journal.sqlite3"
# The purchase's client gives up after 2 s; the service carries the purchase out 5 s after it
# came. The settle time is 30 s: a check made before it ends reads nothing; the test waits for
# the service and past the settle time before it asks again, and the reading then finds the
# receipt made.
settle=30
export BROVIK_TEST_DEADLINES="device-http=2000,viki-settle=${settle}000,viki-settle-recheck=300"

register() { register_state "$VIKI_STATE" "$1"; }
register_is() { [ "$(register "$1")" = "$2" ]; }

# How many purchases the service was sent, how many times the register was read, and whether
# the service has carried out every purchase it held.
purchases() { grep -c '"path": "/documents/purchase"' "$VIKI_LOG" 2>/dev/null || true; }
readings() { grep -c '"path": "/values"' "$VIKI_LOG" 2>/dev/null || true; }
service_caught_up() { [ "$(grep -c '"acts_after"' "$VIKI_LOG" || true)" = "$(grep -c '"held_for"' "$VIKI_LOG" || true)" ]; }

# Whether the window "Реквизиты чека" is drawn (its title bar's colour, with or without the
# keyboard, and its fiscal sign field's white where the sale screen has none; a screen drawn
# while a restarted window restores its session may be white there too), only so that the
# cashier's clicks land on it.
requisites_window_shown() {
  local title
  title=$(pixel "${requisites_title[@]}")
  [ "$title" = "$floating_title_fill" ] || [ "$title" = "$focused_title_fill" ] || return 1
  [ "$(pixel "${requisites_sign_face[@]}")" = '#FFFFFF' ]
}

start_program
sign_in_demo_cashier
wait_until "the catalogue is imported" 90 query_is "SELECT count(*) > 0 FROM catalog" 1

read -r _ barcode price_minor < <(sellable_product)
[ -n "${barcode:-}" ] || fail "the demo catalogue has no product to sell"

# The register, registered to the INN of the product's organisation (301), has its shift open.
/usr/bin/python3 - "$VIKI_STATE" <<'PY'
import json, sys, time
json.dump({"inn": "7707083893", "shift": {"open": True, "number": 3, "opened_at": int(time.time())}},
          open(sys.argv[1], "w", encoding="utf-8"))
PY

scan_into_cart "$barcode"

# The service takes the purchase and carries it out only after the client has given up.
echo '{"/documents/purchase": {"act_after": 5}}' >"$VIKI_KNOBS"
pay_cash $(((price_minor + 10000) / 100))
wait_until "the purchase reaches the service" 60 sh -c "[ \"\$(grep -c '\"acts_after\"' '$VIKI_LOG' || true)\" -ge 1 ]"
read_at_purchase=$(readings)
echo '{}' >"$VIKI_KNOBS"
wait_until "the service prints the held purchase" 60 service_caught_up
register_is sales 1 || fail "the service made $(register sales) sale documents"

# The payment's own answer, the first unknown result, names at once the time from which the
# register can be read (the screenshot), within the settle time and without reading the register:
# "Проверить результат и продолжить" is drawn only once the answer is in.
wait_until "the payment's answer shows" 60 drawn "${check_and_continue_edge[@]}" "$widget_edge"
shot "$artifacts/unknown-result.png"
sent_at=$(/usr/bin/sqlite3 -cmd ".timeout 5000" "file:$journal_db?mode=ro" \
  "SELECT json_extract(payload, '$.sent_at') FROM device_receipts")
[ -n "$sent_at" ] || fail "the journal keeps the time the purchase went out"
[ "$(date +%s)" -le $((sent_at + settle)) ] || fail "the first unknown result came too late to show its wait"
[ "$(readings)" = "$read_at_purchase" ] || fail "the register was read after the purchase went out"
query_is "SELECT phase FROM checkouts" FiscalPending || fail "the unknown result leaves the checkout waiting for its receipt"

# During the settle time the cashier asks: nothing is read, and the line names the same time.
read_before=$(readings)
click "${check_and_continue[@]}"
sleep 3
shot "$artifacts/settle-wait.png"
[ "$(date +%s)" -le $((sent_at + settle)) ] || fail "the check during the settle time came too late to show its wait"
[ "$(readings)" = "$read_before" ] || fail "a check during the settle time read the register"
query_is "SELECT phase FROM checkouts" FiscalPending || fail "a check during the settle time changed the checkout"
[ "$(purchases)" = 1 ] || fail "the service was sent $(purchases) purchases"

# Past the settle time the cashier asks again: the register shows the receipt by its number.
while [ "$(date +%s)" -le $((sent_at + settle + 1)) ]; do sleep 0.5; done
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
read_after_form=$(readings)

# The requisites typed off the register's paper, each twice, into the fields at PLACES (the
# sign, the sign again, the shift, the shift again).
sign=$(register fiscal_sign)
shift_number=$(register shift)
type_into() {
  click "$1" "$2"
  clear_field
  type_text "$3"
}
type_twice() {
  type_into "${requisites_sign[@]}" "$1"
  type_into "${requisites_sign_again[@]}" "$2"
  type_into "${requisites_shift[@]}" "$3"
  type_into "${requisites_shift_again[@]}" "$4"
  sleep 0.3
}

# A slip of the hand in the second fiscal sign, one digit off: refused in the window, nothing
# sent, nothing stored.
slip=$(/usr/bin/python3 -c 'import sys; s = sys.argv[1]; print(s[:-1] + str((int(s[-1]) + 1) % 10))' "$sign")
type_twice "$sign" "$slip" "$shift_number" "$shift_number"
click "${requisites_submit[@]}"
sleep 3
shot "$artifacts/requisites-slip-refused.png"
query_is "SELECT count(*) FROM sales" 0 || fail "a fiscal sign typed twice differently stored the sale"
query_is "SELECT phase FROM checkouts" FiscalPending || fail "a fiscal sign typed twice differently moved the checkout"
requisites_window_shown || fail "the form stays open after the slip"
[ "$(readings)" = "$read_after_form" ] || fail "the slip sent a receipt job that read the register"

# Killed and started again: the restored session takes the checkout up and the form comes back.
kill -KILL "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=
start_program
wait_until "the restored session comes back to the requisites form" 120 requisites_window_shown
sleep 0.5
shot "$artifacts/requisites-form-restarted.png"

type_requisites() {
  type_twice "$sign" "$sign" "$shift_number" "$shift_number"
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
echo "PASS: printed after the time-out, nothing read during the settle time, read by its number after it, a slip in the second fiscal sign refused with nothing sent, the requisites form again after a restart, typed twice from the paper: one document, one sale, sent"
