#!/usr/bin/env bash
# Starts the stand-in web service for a demo of the workstation, on loopback only.
#
#   tests/stand_ins/web/demo.sh [PORT] [FOLDER]
#
# PORT defaults to 8443; FOLDER (default: a new temporary folder) receives the test CA
# ("ca.pem": give it to the workstation as its CA file) and "port.json". Stops on Ctrl+C.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
port=${1:-8443}
folder=${2:-$(mktemp -d -t brovik-demo-XXXXXX)}
"$here/../../support/make_test_ca.sh" "$folder"
echo "CA для рабочего места: $folder/ca.pem"
exec /usr/bin/python3 "$here/standin.py" --demo --cert-dir "$folder" --port "$port" --port-file "$folder/port.json"
