#!/usr/bin/env bash
# Runs the panel's request loop with the accessibility bridge on, a screen
# reader listening on the accessibility bus, on a virtual display:
#
#     panel_accessibility_loop.sh <loop program> [rounds]
#
# Call it through xvfb-run. A private session bus starts the accessibility
# bus on demand; the program fails when the bridge is off.
set -euo pipefail
program=$1
rounds=${2:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS

exec dbus-run-session -- bash -c '
    /usr/bin/python3 "$1/screen_reader.py" &
    reader=$!
    trap "kill $reader 2>/dev/null; wait $reader 2>/dev/null" EXIT
    sleep 1
    "$2" $3
' loop "$here" "$program" "$rounds"
