# Sourced by the scripts that drive the shipped program end to end (window_test.sh,
# sale_window_test.sh), with the driver's functions (window_driver.sh): what a failed step
# leaves behind, and the outer half of such a script, which sets up the display and the
# stand-ins and runs the script again inside them for its steps.

source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/window_driver.sh"

# A failed step: says which, keeps a screenshot of the display, stops the program and shows the
# end of its output.
fail() {
  echo "FAIL: $*" >&2
  [ -n "${artifacts:-}" ] && /usr/bin/import -display "$DISPLAY" -window root "$artifacts/failure.png" 2>/dev/null
  [ -n "${program_pid:-}" ] && kill "$program_pid" 2>/dev/null
  [ -n "${work:-}" ] && [ -f "$work/program.out" ] && tail -n 40 "$work/program.out" >&2
  exit 1
}

# SCRIPT PROGRAM ATOL_LIBRARY REGISTER_CONNECTION_TOOL CLOSE_WINDOW_TOOL ARTIFACTS: a display and
# a work folder of their own, then SCRIPT again with "--steps PROGRAM CLOSE_WINDOW_TOOL
# ARTIFACTS WORK" inside demo_session.sh; ends the shell with its status.
run_in_demo_session() {
  local script=$1
  shift
  if [ $# -ne 5 ]; then
    echo "usage: $script PROGRAM ATOL_LIBRARY REGISTER_CONNECTION_TOOL CLOSE_WINDOW_TOOL ARTIFACTS" >&2
    exit 2
  fi
  local program=$1 atol_library=$2 register_tool=$3 close_tool=$4 status=0
  artifacts=$5
  work=$(mktemp -d -t brovik-window-XXXXXX)
  XVFB_PID=
  trap '[ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null; wait 2>/dev/null || true; rm -rf "$work"' EXIT
  mkdir -p "$artifacts"
  rm -f "$artifacts"/*.png
  start_display "$work"
  # The desktop libraries keep caches for the life of the process; the program's own
  # allocations stay checked.
  export LSAN_OPTIONS="suppressions=$window_driver_dir/../support/lsan_desktop.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  "$window_driver_dir/demo_session.sh" "$work/session" "$atol_library" "$register_tool" \
    "$script" --steps "$program" "$close_tool" "$artifacts" "$work" || status=$?
  exit "$status"
}
