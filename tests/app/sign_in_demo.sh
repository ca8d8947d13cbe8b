#!/usr/bin/env bash
# Signs the running workstation in as the demo cashier, as tests/app/window_test.sh does: for
# bench/window_idle.sh's -x, to measure the window idle and signed in. Needs DISPLAY and the
# environment of tests/app/demo_session.sh.
set -euo pipefail
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
source "$(dirname "$0")/window_driver.sh"
wait_for_window
sign_in_demo_cashier
