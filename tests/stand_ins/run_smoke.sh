#!/usr/bin/env bash
# Runs the smoke test of every stand-in register and ends with "N passed, N failed".
# The ATOL library and its driving program are the main build's when ATOL_STAND_IN_LIB and
# ATOL_STAND_IN_SMOKE name them (as ctest would pass $<TARGET_FILE:…>); otherwise they are
# built here, on their own, into ATOL_STAND_IN_BUILD (default build/stand_ins/atol).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

if [ -z "${ATOL_STAND_IN_LIB:-}" ]; then
  build=${ATOL_STAND_IN_BUILD:-$root/build/stand_ins/atol}
  cmake -S "$here/atol" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build "$build" >/dev/null
  ATOL_STAND_IN_LIB=$build/libfptr10.so
  ATOL_STAND_IN_SMOKE=$build/atol_stand_in_smoke
fi

passed=0
failed=0
run() {
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}
run /usr/bin/python3 "$here/smoke_atol.py" "$ATOL_STAND_IN_LIB" "$ATOL_STAND_IN_SMOKE"
run /usr/bin/python3 "$here/smoke_viki.py"
run /usr/bin/python3 "$here/smoke_evotor.py"
run /usr/bin/python3 "$here/smoke_shtrih.py"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
