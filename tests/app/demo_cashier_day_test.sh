#!/usr/bin/env bash
# A cashier's day in the demo as shipped: the real program on a private X display in the demo's
# own set-up (tests/app/demo_session.sh, as `./scripts/run.sh --demo` starts it), nothing of it
# changed after the start. The cashier signs in, finds a product by a Russian word of its name
# and one by its barcode, opens its card, puts both into the cart, scans a third with Enter and
# takes one more of it, opens the shift, pays in cash with change, sees the sale sent in
# "Продажи и отправка в Brovik", looks at a photo in "Фотография товара", prints a label on the
# demo's label printer, signs out and in again and finds the cart kept, then sells in the
# demo's second store too (the demo's two-factor sign-in is first found given the same register
# connection in both stores). Driven by xdotool at the places window_layout.sh names, waiting for
# what the window draws; the verdicts come from the store file, the register's state, the web
# stand-in's request log and the printed label's PDF, never from pixels. Screenshots of every
# step go to ARTIFACTS.
#
#   tests/app/demo_cashier_day_test.sh PROGRAM ATOL_LIBRARY REGISTER_CONNECTION_TOOL PRIVATE_PRINTER_TOOL
#     CLOSE_WINDOW_TOOL ARTIFACTS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_driver.sh"

fail() { window_test_failed "$@"; }

window_test_steps "$@"
store_db="$XDG_DATA_HOME/Brovik.retail/5001-7001/retail.sqlite"
program_pid=

# The demo catalogue's products the day goes through: a word of a model's name, a product found
# by its barcode, one scanned, and one sold in the second store.
name_word=широкие
found_code=4607923268355
scanned_code=4607919079194
second_store_code=4607960970792

# Read-only, so that a look into the store never takes a lock the program could wait for.
query() { /usr/bin/sqlite3 -cmd ".timeout 5000" "file:$store_db?mode=ro" "$1" 2>/dev/null; }
query_is() { [ "$(query "$1")" = "$2" ]; }

# What the store knows of the product with the barcode CODE: FIELD of its record ("id",
# "name", "image_url", "reference_price_minor").
product() {
  query "SELECT payload FROM catalog" | /usr/bin/python3 -c '
import json, sys
for line in sys.stdin:
    p = json.loads(line)
    if sys.argv[1] in (p.get("barcodes") or []):
        print(p.get(sys.argv[2]) or "")
        sys.exit(0)
sys.exit(1)
' "$1" "$2"
}

# The stored draft of store STORE, one line per cart line: "QUANTITY NAME", each barcode after
# a tab.
draft() {
  query "SELECT payload FROM drafts WHERE store_id=$1" | /usr/bin/python3 -c '
import json, sys
text = sys.stdin.read()
for line in (json.loads(text)["lines"] if text.strip() else []):
    p = line["product"]
    print(line["quantity"], p["name"], *(p.get("barcodes") or []), sep="\t")
'
}
# How many of the product with the barcode CODE the draft of STORE holds (0 when none), and
# whether that is more than COUNT: a check that a click or a scan added to the cart, which a
# click the window took late and then twice does not turn into a failure.
quantity() { draft "$1" | awk -F'\t' -v code="$2" '{ for (i = 3; i <= NF; ++i) if ($i == code) q = $1 } END { print q + 0 }'; }
more_than() { [ "$(quantity "$2" "$3")" -gt "$1" ]; }
# Whether the draft of STORE holds a product whose name has WORD in it.
draft_names() { draft "$1" | awk -F'\t' -v word="$2" 'index($2, word) { found = 1 } END { exit !found }'; }

# Whether the web stand-in answered more than COUNT stock requests, the last one asking for the
# product PRODUCT_ID (a card asks the stock of the product it shows).
card_asked_stock() {
  /usr/bin/python3 - "$STAND_IN_WEB_LOG" "$1" "$2" <<'PY'
import json, sys
asked = [r for r in map(json.loads, open(sys.argv[1], encoding="utf-8"))
         if r["path"].endswith("/api/wms/stock/find") and r["status"] == 200]
ids = ",".join(v for k, v in asked[-1]["query_pairs"] if k == "productIds").split(",") if asked else []
sys.exit(0 if len(asked) > int(sys.argv[2]) and sys.argv[3] in ids else 1)
PY
}

# The totals of the register's sale documents (kopecks), one a line.
register_sales() {
  /usr/bin/python3 - "$BROVIK_ATOL_STATE" <<'PY'
import json, sys
state = json.load(open(sys.argv[1], encoding="utf-8"))
for d in state["documents"]:
    if d["kind"] == "sale":
        print(d["total_minor"])
PY
}

# Clicks at X Y until CHECK succeeds, waiting several seconds after each click: a click the
# window has not laid out yet is lost.
click_until() {
  local what=$1 x=$2 y=$3 attempt end
  shift 3
  for attempt in $(seq 1 6); do
    click "$x" "$y"
    end=$((SECONDS + 10))
    until "$@"; do
      [ "$SECONDS" -lt "$end" ] || continue 2
      sleep 0.1
    done
    return 0
  done
  fail "$what"
}

# Types TEXT into the field at X Y, emptied first.
type_into() {
  click "$1" "$2"
  clear_field
  type_text "$3"
}

# Scans CODE into the cart of STORE: typed into the scan field with Enter, as a scanner does.
# The field finds nothing until the catalogue is indexed, so a caller repeats it until one lands.
scan() {
  local store=$1 code=$2 end=$((SECONDS + 10))
  type_into "${scan_field[@]}" "$code"
  press Return
  until more_than 0 "$store" "$code"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# The total of the draft of STORE in kopecks, as the catalogue prices it.
cart_total() {
  query "SELECT payload FROM drafts WHERE store_id=$1" | /usr/bin/python3 -c '
import json, sys
print(sum(l["quantity"] * l["product"]["reference_price_minor"] for l in json.loads(sys.stdin.read())["lines"]))'
}

# Pays the cart of STORE in cash, a hundred roubles over its total, and waits until the sale is
# stored, sent and confirmed by the web service, and the cart empty. Sets paid_total and
# paid_received (kopecks).
pay_cash_with_change() {
  local store=$1 sales total received sent
  sales=$(query "SELECT count(*) FROM sales WHERE warehouse_id=$store")
  sent=$(answers POST /api/order-submissions 201)
  total=$(cart_total "$store")
  received=$((total / 100 + 100))
  # The cash window opens once the account is refreshed; its confirm button takes the click once
  # the register is checked and the cash covers the total.
  click_until "the cash window opens" "${cash_button[@]}" drawn "${cash_window_title[@]}" "$floating_title_fill"
  type_into "${received_field[@]}" "$received"
  wait_until "the cash window is ready to confirm $received roubles" 60 drawn "${confirm_cash[@]}" "$confirm_cash_ready"
  shot "$artifacts/cash-$store.png"
  click_until "the confirmed cash records the checkout" "${confirm_cash[@]}" \
    query_is "SELECT count(*) FROM checkouts WHERE warehouse_id=$store" "$((sales + 1))"
  wait_until "the sale in store $store is stored" 90 query_is "SELECT count(*) FROM sales WHERE warehouse_id=$store" "$((sales + 1))"
  wait_until "the sale reaches the web service" 60 answered_more_than "$sent" POST /api/order-submissions 201
  wait_until "the sale is marked sent" 30 query_is "SELECT count(*) FROM sales WHERE warehouse_id=$store AND remote_id IS NULL" 0
  wait_until "the sold cart's draft is gone" 30 query_is "SELECT count(*) FROM drafts WHERE store_id=$store" 0
  paid_total=$total paid_received=$((received * 100))
}

# Closes a floating window, clicking its close button until its title bar is gone.
close_floating() { click_until "$1 closes" "$2" "$3" not_drawn "${floating_title[@]}" "$floating_title_fill"; }

# The demo's two-factor sign-in (user 7002) sells too: its own store file holds, for both
# stores, the very register connection and sale settings the demo cashier's does.
for store in 11 12; do
  for key in "fiscal_config_$store" "checkout_settings_$store"; do
    cashiers=$(query "SELECT value FROM metadata WHERE key='$key'")
    second=$(/usr/bin/sqlite3 "file:$XDG_DATA_HOME/Brovik.retail/5001-7002/retail.sqlite?mode=ro" \
      "SELECT value FROM metadata WHERE key='$key'" 2>/dev/null) || true
    [ -n "$cashiers" ] && [ "$second" = "$cashiers" ] ||
      fail "the two-factor account's $key is «$second», not the demo cashier's «$cashiers»"
  done
done

LD_PRELOAD="$(program_preload "$program")" "$program" >"$work/program.out" 2>&1 &
program_pid=$!
wait_for_window
before_submit() { shot "$artifacts/01-sign-in.png"; }
sign_in_demo_cashier
unset -f before_submit
wait_until "the first import stores the catalogue" 90 query_is "SELECT count(*) FROM catalog" 300
for code in "$found_code" "$scanned_code" "$second_store_code"; do
  [ -n "$(product "$code" image_url)" ] || fail "the demo catalogue has no product with a photo and the barcode $code"
done
shot "$artifacts/02-signed-in.png"

# «Товары»: a Russian word of a model's name; its first row into the cart.
click "${nav_products[@]}"
type_into "${catalogue_search[@]}" "$name_word"
click_until "a product named «…$name_word…» reaches the cart" "${first_row_cart[@]}" draft_names 11 "$name_word"
shot "$artifacts/03-found-by-name.png"

# A barcode in the search: the product's card opens (it asks the product's stock), and its
# «В корзину» puts it into the cart.
type_into "${catalogue_search[@]}" "$found_code"
found_id=$(product "$found_code" id)
asked=$(answers GET /api/wms/stock/find 200)
click_until "the card of $found_code asks its stock" "${first_row_name[@]}" card_asked_stock "$asked" "$found_id"
wait_until "the card shows «В корзину»" 30 drawn "${card_to_cart_face_at[@]}" "$card_to_cart_face"
shot "$artifacts/04-card.png"
click_until "the card puts $found_code into the cart" "${card_to_cart[@]}" more_than 0 11 "$found_code"

# «Продажа»: a scan with Enter, then one more of it with the line's «+».
click "${nav_selling[@]}"
wait_until "the scanned product reaches the cart" 60 scan 11 "$scanned_code"
wait_until "the third line's photo is drawn" 60 not_drawn "${third_line_photo[@]}" "$line_without_photo"
scanned=$(quantity 11 "$scanned_code")
click_until "the third line's «+» adds one more" "${third_line_more[@]}" more_than "$scanned" 11 "$scanned_code"
[ "$(draft 11 | wc -l)" -eq 3 ] || fail "the cart holds $(draft 11 | wc -l) lines, not 3"
shot "$artifacts/05-cart.png"

# «Смена и наличные»: the shift opened on the register.
click "${nav_shift[@]}"
shift_step "the shift opens on the register" 'open_shift[@]' true 1
shot "$artifacts/06-shift.png"

# Cash with change for the three lines.
click "${nav_selling[@]}"
pay_cash_with_change 11
shot "$artifacts/07-paid.png"
[ "$(register_sales)" = "$paid_total" ] || fail "the register's sale documents are of «$(register_sales)», not one of $paid_total"
# The cash received, more than the total, is what the checkout recorded.
query_is "SELECT json_extract(payload, '\$.total_minor') || ' ' || json_extract(payload, '\$.received_minor')
          FROM checkouts WHERE warehouse_id=11" "$paid_total $paid_received" ||
  fail "the checkout recorded $(query "SELECT payload FROM checkouts")"

# «Продажи и отправка в Brovik» lists the sale as sent.
click_until "the sales window opens" "${sales_button[@]}" drawn "${floating_title[@]}" "$floating_title_fill"
sleep 1  # for the screenshot only: the window lists the store's sales a frame after it opens
shot "$artifacts/08-sales-window.png"
close_floating "the sales window" "${sales_window_close[@]}"

# «Фотография товара» from the found product's row: its photo, fetched from the web stand-in.
click "${nav_products[@]}"
type_into "${catalogue_search[@]}" "$found_code"
photo_path=$(product "$found_code" image_url | /usr/bin/python3 -c '
import sys, urllib.parse
print(urllib.parse.parse_qs(urllib.parse.urlsplit(sys.stdin.read().strip()).query)["path"][0])')
click_until "the photo window opens" "${first_row_photo[@]}" drawn "${floating_title[@]}" "$floating_title_fill"
wait_until "the photo window draws the photo" 60 not_drawn "${photo_window_photo[@]}" "$photo_window_empty"
/usr/bin/python3 - "$STAND_IN_WEB_LOG" "$photo_path" <<'PY' || fail "no photo of $photo_path came from the web stand-in"
import json, sys
sys.exit(0 if any(r["path"].endswith("/files/image") and r["status"] == 200 and ["path", sys.argv[2]] in r["query_pairs"]
                  for r in map(json.loads, open(sys.argv[1], encoding="utf-8"))) else 1)
PY
shot "$artifacts/09-photo.png"
close_floating "the photo window" "${photo_window_close[@]}"

# A label of the found product from its card, printed on the demo's label printer: the job's
# PDF in the demo's folder carries the product's barcode.
asked=$(answers GET /api/wms/stock/find 200)
click_until "the card of $found_code asks its stock again" "${first_row_name[@]}" card_asked_stock "$asked" "$found_id"
wait_until "the card shows «В корзину»" 30 drawn "${card_to_cart_face_at[@]}" "$card_to_cart_face"
click_until "the label dialog opens" "${card_print_label[@]}" drawn "${label_dialog_print_face[@]}" "$label_dialog_print_idle"
printer_chosen() {
  click "${label_dialog_printer[@]}"
  click "${label_dialog_first_printer[@]}"
  drawn "${label_dialog_print_face[@]}" "$label_dialog_print_ready"
}
wait_until "the printer «$DEMO_LABEL_PRINTER» chosen in the label dialog" 60 printer_chosen
click "${label_dialog_print[@]}"
label_kept() { compgen -G "$DEMO_PRINTED_LABELS/$DEMO_LABEL_PRINTER-*.pdf" >/dev/null; }
wait_until "the printed label is kept in $DEMO_PRINTED_LABELS" 90 label_kept
shot "$artifacts/10-label.png"
label=$(compgen -G "$DEMO_PRINTED_LABELS/$DEMO_LABEL_PRINTER-*.pdf" | head -n 1)
codes=$("$printer_tool" --barcodes "$label") || fail "the kept label $label cannot be read"
grep -qx "$found_code" <<<"$codes" || fail "the printed label carries «$codes», not $found_code"
close_floating "the label dialog" "${label_dialog_close[@]}"

# A cart left for the next sign-in: the card's product.
click_until "the card puts $found_code into the cart again" "${card_to_cart[@]}" more_than 0 11 "$found_code"

# Signed out from the settings, signed in again: the cart is where it was, and its line's «+»
# works on it.
click "${nav_settings[@]}"
signed_out=$(answers POST /auth/jwt/logout 200)
click_until "the sign-out reaches the web service" "${sign_out[@]}" answered_more_than "$signed_out" POST /auth/jwt/logout 200
shot "$artifacts/11-signed-out.png"
sign_in_demo_cashier
click "${nav_selling[@]}"
wait_until "the kept line's photo is drawn" 60 not_drawn "${first_line_photo[@]}" "$line_without_photo"
shot "$artifacts/12-cart-kept.png"
kept=$(quantity 11 "$found_code")
click_until "the kept line's «+» adds one more" "${first_line_more[@]}" more_than "$kept" 11 "$found_code"
kept=$(quantity 11 "$found_code")

# «Невский, 48», whose cart is empty: the same register sells there too.
kept_line=$(pixel "${first_line_photo[@]}")
second_store_chosen() {
  click "${store_choice[@]}"
  click "${store_choice_second[@]}"
  not_drawn "${first_line_photo[@]}" "$kept_line"
}
wait_until "«Невский, 48» is chosen, its cart empty" 60 second_store_chosen
wait_until "a scan in «Невский, 48» reaches its cart" 60 scan 12 "$second_store_code"
pay_cash_with_change 12
shot "$artifacts/13-second-store.png"
[ "$(register_sales | wc -l)" -eq 2 ] || fail "the register holds $(register_sales | wc -l) sale documents, not 2"
[ "$(quantity 11 "$found_code")" -eq "$kept" ] || fail "the cart of «Тверская, 12» changed with the sale in «Невский, 48»"

close_and_wait
echo "PASS: a cashier's day in the demo's own set-up: found, carted, scanned, paid with change in both stores,"
echo "PASS: the sale sent, the photo shown, the label printed with $found_code, the cart kept over a sign-in"
