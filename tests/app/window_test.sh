#!/usr/bin/env bash
# The workstation as a cashier uses it, end to end: the real program on a private X display
# (Xvfb), against the stand-in web service and the ATOL stand-in register, with a private data
# folder and keyring (tests/app/demo_session.sh). Driven by xdotool with the keyboard and clicks
# at places of the known 1280 × 820 layout; every outcome is checked by what the peers saw (the
# web service's request log, the register's state file) and by the program's files and exit
# codes, never by pixels. Screenshots of the welcome screen, the signed-in navigation and the
# shift screen go to ARTIFACTS.
#
#   tests/app/window_test.sh PROGRAM ATOL_LIBRARY REGISTER_CONNECTION_TOOL PRIVATE_PRINTER_TOOL CLOSE_WINDOW_TOOL
#     ARTIFACTS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_driver.sh"

fail() { window_test_failed "$@"; }

window_test_steps "$@"
address_file="$XDG_DATA_HOME/Brovik.retail/instance-address.json"
program_pid=


running() { kill -0 "$program_pid" 2>/dev/null; }

preload=$(program_preload "$program")

before_submit() { shot "$artifacts/welcome.png"; }

# A data folder that is a link is refused before any window opens: one "Error: " line, code 1.
mkdir -p "$work/elsewhere" "$work/linked"
ln -s "$work/elsewhere" "$work/linked/Brovik.retail"
refused=0
XDG_DATA_HOME="$work/linked" LD_PRELOAD="$preload" "$program" 2>"$work/refused.err" || refused=$?
[ "$refused" -eq 1 ] || fail "a linked data folder ended the start with $refused"
[ "$(cat "$work/refused.err")" = "Error: Не удалось проверить единственный экземпляр приложения. Закройте другие окна и повторите запуск." ] ||
  fail "a linked data folder said: $(cat "$work/refused.err")"
[ "$(window_count)" -eq 0 ] || fail "a refused start opened a window"

LD_PRELOAD="$preload" "$program" >"$work/program.out" 2>&1 &
program_pid=$!
wait_for_window
wait_until "the address file is published" 10 test -f "$address_file"

sign_in_demo_cashier
shot "$artifacts/navigation.png"

# The shift screen: open the shift and close it again, each confirmed on the register.
click "${nav_shift[@]}"
shift_step "the shift opens on the register" 'open_shift[@]' true 1
shot "$artifacts/shift.png"
shift_step "the shift closes on the register" 'close_shift[@]' false 2

# Sign out from the settings' account tab.
click "${nav_settings[@]}"
click "${sign_out[@]}"
wait_until "the sign-out reaches the web service" 30 answered POST /auth/jwt/logout 200

# A second start brings the first forward and ends quietly; there is still one window.
second_status=0
LD_PRELOAD="$preload" timeout 30 "$program" >"$work/second.out" 2>&1 || second_status=$?
[ "$second_status" -eq 0 ] || fail "the second start ended with $second_status: $(cat "$work/second.out")"
one_window || fail "the second start left $(window_count) windows"
running || fail "the first instance ended after the second start"

# Closing the window ends the program cleanly, and it takes its address file with it.
close_and_wait
[ ! -e "$address_file" ] || fail "the address file is left behind"
echo "PASS: signed in, opened and closed a shift, signed out; one window; the address file is gone"
