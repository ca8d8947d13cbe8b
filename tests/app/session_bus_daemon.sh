#!/usr/bin/env bash
# The demo's session bus daemon, started by dbus-run-session (--dbus-daemon), with everything
# it writes on standard error passed on but one line.
#
# Started as root, dbus-daemon raises its open-file limit to 65536 at every start; where the
# process may not raise its hard limit (a container, a CI machine), it writes "Failed to set fd
# limit to 65536: Operation not permitted" and goes on with the limit it has, which is far more
# than the demo's few clients use. The line tells nothing wrong with the demo, yet it is the
# first thing a newcomer reads at each start. Every other line, a failure to start among them,
# still reaches the terminal.
set -euo pipefail
exec /usr/bin/dbus-daemon "$@" 2> >(
  # The filter lets go of every descriptor it inherited but its own three: dbus-run-session reads
  # the daemon's address from a pipe until its end, which a copy held here would never bring.
  for fd in /proc/self/fd/*; do
    fd=${fd##*/}
    if [ "$fd" -gt 2 ]; then eval "exec $fd>&-" 2>/dev/null || true; fi
  done
  exec grep --line-buffered -v -F -e 'Failed to set fd limit to ' >&2
)
