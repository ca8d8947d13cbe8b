#!/usr/bin/env bash
# Runs a command beside the stand-ins of the workstation's peers, all on loopback and all in
# FOLDER, so that nothing of the user's own is read or written: the stand-in web service with
# the demo account and catalogue, the stand-in ATOL register (its library, state file and call
# log), a data folder of its own with both demo stores connected to that register, and an
# unlocked gnome-keyring on a session bus of its own for the saved session.
#
#   tests/app/demo_session.sh FOLDER ATOL_LIBRARY REGISTER_CONNECTION_TOOL COMMAND [ARG...]
#
# ATOL_LIBRARY is the stand-in's absolute path (its file name is libfptr10.so, as the driver
# requires); REGISTER_CONNECTION_TOOL is tests/app/register_connection.cpp built. COMMAND
# runs with the environment that points the workstation at the stand-ins:
#   XDG_DATA_HOME            the private data folder ($FOLDER/data)
#   BROVIK_TEST_SERVICE      "https://localhost:PORT $FOLDER/ca/ca.pem" (or STAND_IN_HOST's)
#   BROVIK_ATOL_STATE        the register's state file ($FOLDER/atol/state.json)
#   BROVIK_ATOL_LOG          the register's call log
#   STAND_IN_WEB_LOG         every request the web service answered, one JSON object a line
#   STAND_IN_WEB_CONTROL     the web service's control origin (http://127.0.0.1:PORT)
# and ends with its exit code; the stand-ins and the keyring end with it.
#
# With DEMO_REGISTER=viki the demo stores are connected to the stand-in VikiDriver service
# instead (a Dreamkas Viki Print register behind it), served on 127.0.0.1 with its files in
# $FOLDER/viki, named to COMMAND as VIKI_STATE, VIKI_LOG and VIKI_KNOBS.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

if [ $# -lt 4 ]; then
  echo "usage: $0 FOLDER ATOL_LIBRARY REGISTER_CONNECTION_TOOL COMMAND [ARG...]" >&2
  exit 2
fi

# A session bus of our own first, so that the keyring below is the only one the command sees.
if [ -z "${BROVIK_DEMO_BUS:-}" ]; then
  exec /usr/bin/dbus-run-session -- /usr/bin/env BROVIK_DEMO_BUS=1 "$0" "$@"
fi

folder=$1
atol_library=$2
register_tool=$3
shift 3
register=${DEMO_REGISTER:-atol}
case "$register" in
  atol | viki) ;;
  *)
    echo "DEMO_REGISTER is atol or viki, not $register" >&2
    exit 2
    ;;
esac
mkdir -p "$folder/data" "$folder/keyring" "$folder/atol"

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
# workstation's service address: STAND_IN_HOST when set (127.0.0.1 keeps the photo download on
# that one address, whatever the hosts file says localhost is), else localhost.
host=${STAND_IN_HOST:-localhost}
"$root/tests/support/make_test_ca.sh" "$folder/ca" >/dev/null
/usr/bin/python3 "$root/tests/stand_ins/web/standin.py" --demo --bind 127.0.0.1 --cert-dir "$folder/ca" --port 0 \
  --port-file "$folder/web.json" --control-port 0 --log-file "$folder/web-requests.jsonl" --public-host "$host" \
  >"$folder/web.out" 2>&1 &
pids+=($!)
wait_for_port_file "$folder/web.json" "$folder/web.out" "web service"
read -r port control_port < <(/usr/bin/python3 -c \
  'import json,sys; d=json.load(open(sys.argv[1])); print(d["port"], d["control_port"])' "$folder/web.json")

export XDG_DATA_HOME="$folder/data"
export BROVIK_TEST_SERVICE="https://$host:$port $folder/ca/ca.pem"
export BROVIK_ATOL_STATE="$folder/atol/state.json"
export BROVIK_ATOL_LOG="$folder/atol/calls.log"
export STAND_IN_WEB_LOG="$folder/web-requests.jsonl"
export STAND_IN_WEB_CONTROL="http://127.0.0.1:$control_port"

connection=$atol_library
serial=00106700000001
if [ "$register" = viki ]; then
  mkdir -p "$folder/viki"
  export VIKI_STATE="$folder/viki/state.json" VIKI_LOG="$folder/viki/requests.jsonl" VIKI_KNOBS="$folder/viki/knobs.json"
  echo '{}' >"$VIKI_KNOBS"
  /usr/bin/python3 "$root/tests/stand_ins/viki/viki_stand_in.py" --state "$VIKI_STATE" --log "$VIKI_LOG" \
    --knobs "$VIKI_KNOBS" --host 127.0.0.1 --port 0 --port-file "$folder/viki/port" >"$folder/viki/out" 2>&1 &
  pids+=($!)
  wait_for_port_file "$folder/viki/port" "$folder/viki/out" "VikiDriver service"
  connection="vikidriver:$(cat "$folder/viki/port")"
  serial=0491000000001
fi

# The demo cashier (account 5001, user 7001) works at «Тверская, 12» (11) and «Невский, 48»
# (12); both are connected to the stand-in register, whose factory number is its default.
for store in 11 12; do
  "$register_tool" 5001 7001 "$store" "$connection" "$serial" "Демо Кассир"
done

set +e
"$@"
status=$?
set -e
exit "$status"
