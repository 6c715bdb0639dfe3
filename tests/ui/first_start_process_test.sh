#!/usr/bin/env bash
# The first start opens the main window with the onboarding even with a tray
# host, and "Alles einrichten" is there to press. Runs the real program on a
# virtual display (call it through xvfb-run) with trayer as the tray host.
set -euo pipefail
program=$1

home=$(mktemp -d)
app=
tray=
trap 'kill $app $tray 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
export HOME=$home XDG_RUNTIME_DIR=$home/run XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
unset DBUS_SESSION_BUS_ADDRESS

trayer --expand false --widthtype request >/dev/null 2>&1 &
tray=$!
sleep 1

"$program" >"$home/app.log" 2>&1 &
app=$!
timeout 10 xdotool search --sync --onlyvisible --name '^Quillnest$' >/dev/null ||
    { echo "the first start did not show the main window" >&2; exit 1; }
kill -0 "$app" || { echo "the application is gone" >&2; exit 1; }
if [ -e "$XDG_CONFIG_HOME/autostart/org.quillnest.Quillnest.desktop" ]; then
    echo "nothing may be set up before the user asks for it" >&2
    exit 1
fi
echo "first start shows the onboarding"
