# Sourced by the tests of the real program: a fresh HOME of its own, no
# session bus, and trayer as the tray host on the virtual display. The
# sourcing script keeps the process ids of what it starts in `started`; all
# of them end with the script.
home=$(mktemp -d)
started=()
trap 'kill "${started[@]}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
export HOME=$home XDG_RUNTIME_DIR=$home/run XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
unset DBUS_SESSION_BUS_ADDRESS

trayer --expand false --widthtype request >/dev/null 2>&1 &
started+=($!)
sleep 1
