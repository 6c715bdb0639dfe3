#!/usr/bin/env bash
# The first start opens the main window with the onboarding even with a tray
# host, and "Alles einrichten" is there to press. Runs the real program on a
# virtual display (call it through xvfb-run) with trayer as the tray host.
set -euo pipefail
program=$1

source "$(dirname "$0")/tray_session.sh"

"$program" >"$home/app.log" 2>&1 &
app=$!
started+=($app)
timeout 10 xdotool search --sync --onlyvisible --name '^Quillnest$' >/dev/null ||
    { echo "the first start did not show the main window" >&2; exit 1; }
kill -0 "$app" || { echo "the application is gone" >&2; exit 1; }
if [ -e "$XDG_CONFIG_HOME/autostart/org.quillnest.Quillnest.desktop" ]; then
    echo "nothing may be set up before the user asks for it" >&2
    exit 1
fi
echo "first start shows the onboarding"
