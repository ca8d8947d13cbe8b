#!/usr/bin/env bash
# The photo settings and the label dialog in the real program on a private X display (Xvfb),
# in the demo's own set-up (tests/app/demo_session.sh: the photos on the web stand-in, the label
# printer on a CUPS server of its own): the photo cache switched on and saved in
# the settings' photo tab, and the preload it starts fetching every catalogue photo from the web
# stand-in's image endpoint on loopback. Driven by xdotool at places of the known 1280 × 820
# layout (window_layout.sh); outcomes are read from the program's store and photo cache and
# from the web stand-in's request log, never from pixels. Then a label of the product found by
# its barcode, from its card's "Печать этикетки", printed on the demo's label printer chosen in
# the dialog: the printed job's PDF carries that barcode. Screenshots go to ARTIFACTS.
#
#   tests/app/photo_label_window_test.sh PROGRAM ATOL_LIBRARY REGISTER_CONNECTION_TOOL CLOSE_WINDOW_TOOL
#                                        PRIVATE_PRINTER_TOOL ARTIFACTS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_driver.sh"

fail() {
  echo "FAIL: $*" >&2
  [ -n "${artifacts:-}" ] && /usr/bin/import -display "$DISPLAY" -window root "$artifacts/failure.png" 2>/dev/null
  [ -n "${program_pid:-}" ] && kill "$program_pid" 2>/dev/null
  [ -n "${work:-}" ] && [ -f "$work/program.out" ] && tail -n 40 "$work/program.out" >&2
  [ -n "${work:-}" ] && [ -f "$work/program.out" ] && cp "$work/program.out" "$artifacts/program.out"
  exit 1
}

if [ "${1:-}" != "--steps" ]; then
  if [ $# -ne 6 ]; then
    echo "usage: $0 PROGRAM ATOL_LIBRARY REGISTER_CONNECTION_TOOL CLOSE_WINDOW_TOOL PRIVATE_PRINTER_TOOL ARTIFACTS" >&2
    exit 2
  fi
  program=$1 atol_library=$2 register_tool=$3 close_tool=$4 printer_tool=$5 artifacts=$6
  work=$(mktemp -d -t brovik-photo-label-XXXXXX)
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
    "$0" --steps "$program" "$close_tool" "$printer_tool" "$artifacts" "$work" || status=$?
  exit "$status"
fi

shift
program=$1 close_tool=$2 printer_tool=$3 artifacts=$4 work=$5
program_pid=
account_folder="$XDG_DATA_HOME/Brovik.retail/5001-7001"
photo_folder="$XDG_DATA_HOME/Brovik.retail-photos/5001-7001"

running() { kill -0 "$program_pid" 2>/dev/null; }

# A query of the account's store, answered as one line.
stored() {
  /usr/bin/python3 - "$account_folder/retail.sqlite" "$1" <<'PY'
import sqlite3, sys
try:
    db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True, timeout=5)
    print(db.execute(sys.argv[2]).fetchone()[0])
except sqlite3.Error:
    print("")
PY
}
catalogue_loaded() { [ "$(stored "SELECT count(*) FROM catalog")" = "$products" ]; }
with_photos() { stored "SELECT count(*) FROM catalog WHERE json_extract(payload, '\$.image_url') IS NOT NULL"; }
cached_photos() { find "$photo_folder" -maxdepth 1 -name '*.png' 2>/dev/null | wc -l; }
all_photos_cached() { [ "$(cached_photos)" -eq "$photos" ]; }

# A catalogue small enough for a short preload: 24 products of the demo account.
products=24
/usr/bin/curl -sf -X POST -H 'Content-Type: application/json' \
  -d "{\"client_id\": 5001, \"count\": $products}" "$STAND_IN_WEB_CONTROL/__test/catalog" >/dev/null ||
  fail "the web stand-in took no catalogue size"

preload=
asan_runtime=$(ldd "$program" | awk '/libasan/ {print $3}')
gl_driver=/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so
[ -n "$asan_runtime" ] && [ -e "$gl_driver" ] && preload="$asan_runtime $gl_driver"

LD_PRELOAD="$preload" "$program" >"$work/program.out" 2>&1 &
program_pid=$!
wait_for_window
sign_in_demo_cashier
wait_until "the first import saves the catalogue" 60 catalogue_loaded
photos=$(with_photos)
[ "$photos" -gt 0 ] || fail "the demo catalogue has no photos"

# The photo tab: caching and the preload after an import switched on and saved; the save
# starts the preload at once.
click "${nav_settings[@]}"
click "${settings_tab_photos[@]}"
click "${photo_cache_enabled[@]}"
click "${photo_preload_after_import[@]}"
shot "$artifacts/photo-settings.png"
click "${photo_settings_save[@]}"
wait_until "the photo settings are stored" 10 test "$(stored "SELECT value FROM metadata WHERE key='photo_settings'")" != ""
settings=$(stored "SELECT value FROM metadata WHERE key='photo_settings'")
echo "$settings" | /usr/bin/python3 -c 'import json,sys; s=json.load(sys.stdin); sys.exit(0 if s["enabled"] and s["preload"] else 1)' ||
  fail "the stored photo settings are $settings"
wait_until "the preload caches every catalogue photo" 120 all_photos_cached
answered GET /files/image 200 || fail "no photo came from the web stand-in's image endpoint"
shot "$artifacts/photo-preload.png"

# The label: the product found by its barcode (typed as key names, one a digit), its card's
# "Печать этикетки", the private server's printer chosen in the dialog, printed.
barcode=$(stored "SELECT json_extract(payload, '\$.barcodes[0]') FROM catalog ORDER BY product_id LIMIT 1")
[ -n "$barcode" ] || fail "the catalogue's first product has no barcode"
click "${nav_products[@]}"
click "${catalogue_search[@]}"
for (( i = 0; i < ${#barcode}; i++ )); do press "${barcode:i:1}"; done
sleep 0.5
click "${first_row_name[@]}"
sleep 0.5
shot "$artifacts/label-card.png"
click "${card_print_label[@]}"
print_face_is() { [ "$(pixel "${label_dialog_print_face[@]}")" = "$1" ]; }
wait_until "the label dialog opens" 60 print_face_is "$label_dialog_print_idle"
# The dialog lists the printers when it opens, through a printer job of its own: on a busy
# machine the list comes after the first try to choose from it. The choice is made again until
# the print button shows that a printer is chosen.
printer_chosen() {
  click "${label_dialog_printer[@]}"
  click "${label_dialog_first_printer[@]}"
  print_face_is "$label_dialog_print_ready"
}
wait_until "a printer of «$DEMO_LABEL_PRINTER» chosen in the label dialog" 60 printer_chosen
shot "$artifacts/label-dialog.png"
click "${label_dialog_print[@]}"
printed_codes=$("$printer_tool" --barcodes "$PRINTED_FILE") || fail "no label reached the printer «$DEMO_LABEL_PRINTER»"
shot "$artifacts/label-printed.png"
grep -qx "$barcode" <<<"$printed_codes" || fail "the printed label carries «$printed_codes», not the product's $barcode"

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
echo "PASS: photo settings saved; the preload cached all $photos catalogue photos from the image stand-in;"
echo "PASS: the label printed from the card of $barcode on «$DEMO_LABEL_PRINTER» reads back $barcode"
