#!/usr/bin/env bash
# Runs a command beside the stand-ins of the workstation's peers, all on loopback and all in
# FOLDER, so that nothing of the user's own is read or written and nothing reaches beyond
# loopback: the stand-in web service with the demo account, its catalogue and photos (served on
# 127.0.0.1, the one address the photo seam admits) and a Yandex ID page; the stand-in ATOL
# register, registered to the INN of the catalogue's organisation (its library, state file and
# call log); a data folder of its own with both demo stores connected to that register for both
# of the account's demo sign-ins; an unlocked gnome-keyring on a session bus of its own for the
# saved session; and a CUPS server of its own with the label printer «Brovik-Labels», each of
# whose printed jobs is kept as a PDF file in FOLDER/labels.
#
#   tests/app/demo_session.sh FOLDER ATOL_LIBRARY REGISTER_CONNECTION_TOOL PRIVATE_PRINTER_TOOL COMMAND [ARG...]
#
# ATOL_LIBRARY is the stand-in's absolute path (its file name is libfptr10.so, as the driver
# requires); REGISTER_CONNECTION_TOOL is tests/app/register_connection.cpp built,
# PRIVATE_PRINTER_TOOL tests/app/private_printer.cpp. COMMAND runs with the environment that
# points the workstation at the stand-ins:
#   XDG_DATA_HOME            the private data folder ($FOLDER/data)
#   XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_STATE_HOME
#                            private folders ($FOLDER/config, cache, state) for what the
#                            libraries beneath the workstation keep (GTK, Mesa, fontconfig)
#   BROVIK_TEST_SERVICE      "https://127.0.0.1:PORT $FOLDER/ca/ca.pem" (or STAND_IN_HOST's)
#   BROVIK_TEST_PHOTO_SERVER "127.0.0.1:PORT $FOLDER/ca/ca.pem": photos come from the web service
#   BROVIK_TEST_YANDEX       "https://127.0.0.1:PORT": its stand-in Yandex ID page, not Yandex's own
#   BROVIK_ATOL_STATE        the register's state file ($FOLDER/atol/state.json)
#   BROVIK_ATOL_LOG          the register's call log
#   STAND_IN_WEB_LOG         every request the web service answered, one JSON object a line
#   STAND_IN_WEB_CONTROL     the web service's control origin (http://127.0.0.1:PORT)
#   CUPS_SERVER              the CUPS server, whose one printer is DEMO_LABEL_PRINTER
#   DEMO_LABEL_PRINTER       the label printer's name, «Brovik-Labels»
#   DEMO_PRINTED_LABELS      the folder of the printed jobs ($FOLDER/labels), Brovik-Labels-N.pdf
#   PRINTED_FILE             the file the printer writes (the last job on its paper)
# and ends with its exit code; the stand-ins, the keyring and the CUPS server end with it.
#
# With DEMO_REGISTER=viki the demo stores are connected to the stand-in VikiDriver service
# instead (a Dreamkas Viki Print register behind it), served on 127.0.0.1 with its files in
# $FOLDER/viki, named to COMMAND as VIKI_STATE, VIKI_LOG and VIKI_KNOBS.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

if [ $# -lt 5 ]; then
  echo "usage: $0 FOLDER ATOL_LIBRARY REGISTER_CONNECTION_TOOL PRIVATE_PRINTER_TOOL COMMAND [ARG...]" >&2
  exit 2
fi

# A session bus of our own first, so that the keyring below is the only one the command sees.
if [ -z "${BROVIK_DEMO_BUS:-}" ]; then
  exec /usr/bin/dbus-run-session --dbus-daemon="$here/session_bus_daemon.sh" -- \
    /usr/bin/env BROVIK_DEMO_BUS=1 "$0" "$@"
fi

folder=$1
atol_library=$2
register_tool=$3
printer_tool=$4
shift 4
register=${DEMO_REGISTER:-atol}
case "$register" in
  atol | viki) ;;
  *)
    echo "DEMO_REGISTER is atol or viki, not $register" >&2
    exit 2
    ;;
esac
mkdir -p "$folder/data" "$folder/config" "$folder/cache" "$folder/state" "$folder/keyring" "$folder/atol"

pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap finish EXIT

# Waits for a stand-in to write the file of its port(s); says what it printed when it did not.
wait_for_port_file() {
  local file=$1 output=$2 what=$3
  for _ in $(seq 1 150); do
    [ -s "$file" ] && return 0
    sleep 0.1
  done
  echo "The stand-in $what did not start:" >&2
  cat "$output" >&2
  exit 1
}

# The keyring keeps its files under its own home; its password comes on standard input.
HOME="$folder/keyring" XDG_DATA_HOME="$folder/keyring" \
  /usr/bin/gnome-keyring-daemon --foreground --unlock --components=secrets <<<"demo-keyring" >/dev/null 2>&1 &
pids+=($!)
/usr/bin/gdbus wait --session --timeout 15 org.freedesktop.secrets

# The host of the addresses the web service hands out, photo addresses among them, and of the
# workstation's service address: 127.0.0.1, which keeps the photo download on the one address
# the photo seam admits whatever the hosts file says localhost is (STAND_IN_HOST replaces it).
host=${STAND_IN_HOST:-127.0.0.1}
"$root/tests/support/make_test_ca.sh" "$folder/ca" >/dev/null
/usr/bin/python3 "$root/tests/stand_ins/web/standin.py" --demo --bind 127.0.0.1 --cert-dir "$folder/ca" --port 0 \
  --port-file "$folder/web.json" --control-port 0 --log-file "$folder/web-requests.jsonl" --public-host "$host" \
  >"$folder/web.out" 2>&1 &
pids+=($!)
wait_for_port_file "$folder/web.json" "$folder/web.out" "web service"
read -r port control_port < <(/usr/bin/python3 -c \
  'import json,sys; d=json.load(open(sys.argv[1])); print(d["port"], d["control_port"])' "$folder/web.json")

export XDG_DATA_HOME="$folder/data" XDG_CONFIG_HOME="$folder/config" XDG_CACHE_HOME="$folder/cache" \
  XDG_STATE_HOME="$folder/state"
export BROVIK_TEST_SERVICE="https://$host:$port $folder/ca/ca.pem"
export BROVIK_TEST_PHOTO_SERVER="127.0.0.1:$port $folder/ca/ca.pem"
export BROVIK_TEST_YANDEX="https://$host:$port"
export BROVIK_ATOL_STATE="$folder/atol/state.json"
export BROVIK_ATOL_LOG="$folder/atol/calls.log"
export STAND_IN_WEB_LOG="$folder/web-requests.jsonl"
export STAND_IN_WEB_CONTROL="http://127.0.0.1:$control_port"

# The register is registered to the organisation whose products the demo's catalogue holds (one
# organisation: tests/stand_ins/web/fixture.py), so that every product the demo shows sells on it.
inn=$(/usr/bin/python3 - "$STAND_IN_WEB_CONTROL" <<'PY'
import json, sys, urllib.request
control = sys.argv[1]
def get(path):
    with urllib.request.urlopen(control + path, timeout=10) as answer:
        return json.load(answer)
catalog = get("/__test/catalog?client_id=5001")["config"]
account = next(a for a in get("/__test/state")["accounts"] if a["client_id"] == 5001)
inns = {o["id"]: o["inn"] for o in account["organizations"]}
organizations = catalog.get("organization_ids") or []
if len(organizations) != 1 or not inns.get(organizations[0]):
    sys.exit(f"the demo catalogue belongs to organisations {organizations}, not to one with an INN")
print(inns[organizations[0]])
PY
)
printf '{"inn": "%s"}\n' "$inn" >"$BROVIK_ATOL_STATE"

connection=$atol_library
serial=00106700000001
if [ "$register" = viki ]; then
  mkdir -p "$folder/viki"
  export VIKI_STATE="$folder/viki/state.json" VIKI_LOG="$folder/viki/requests.jsonl" VIKI_KNOBS="$folder/viki/knobs.json"
  echo '{}' >"$VIKI_KNOBS"
  printf '{"inn": "%s"}\n' "$inn" >"$VIKI_STATE"
  /usr/bin/python3 "$root/tests/stand_ins/viki/viki_stand_in.py" --state "$VIKI_STATE" --log "$VIKI_LOG" \
    --knobs "$VIKI_KNOBS" --host 127.0.0.1 --port 0 --port-file "$folder/viki/port" >"$folder/viki/out" 2>&1 &
  pids+=($!)
  wait_for_port_file "$folder/viki/port" "$folder/viki/out" "VikiDriver service"
  connection="vikidriver:$(cat "$folder/viki/port")"
  serial=0491000000001
fi

# Both sign-ins of the demo account (5001), the demo cashier (user 7001) and the two-factor one
# (user 7002), work at «Тверская, 12» (11) and «Невский, 48» (12). Each user keeps a store file
# of its own, so each is given both stores connected to the stand-in register, whose factory
# number is its default.
for user in 7001 7002; do
  for store in 11 12; do
    "$register_tool" 5001 "$user" "$store" "$connection" "$serial" "Демо Кассир"
  done
done

export DEMO_LABEL_PRINTER=Brovik-Labels
export DEMO_PRINTED_LABELS="$folder/labels"
set +e
"$printer_tool" --keep-jobs "$DEMO_PRINTED_LABELS" "$DEMO_LABEL_PRINTER" "$@"
status=$?
set -e
exit "$status"
