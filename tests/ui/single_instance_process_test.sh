#!/usr/bin/env bash
# A second quillnest hands over to the running one: it exits with status 0 and
# the first shows its main window. The two meet in the runtime directory
# although their temporary directories differ. Runs the real program on a virtual display
# (call it through xvfb-run) with trayer as the tray host, so that the first
# instance starts in the tray without a window.
set -euo pipefail
program=$1

source "$(dirname "$0")/tray_session.sh"
mkdir -m 700 "$home/tmp-first" "$home/tmp-second"
# Set-up done: a first start would show the onboarding window instead.
mkdir -p "$XDG_CONFIG_HOME/Quillnest"
printf '[General]\nsetupComplete=true\n' >"$XDG_CONFIG_HOME/Quillnest/Quillnest.conf"

visible_main_window() {
    timeout 10 xdotool search --sync --onlyvisible --name '^Quillnest$' | head -n 1
}

TMPDIR=$home/tmp-first "$program" >"$home/first.log" 2>&1 &
first=$!
started+=($first)
sleep 2
if xdotool search --onlyvisible --name '^Quillnest$' >/dev/null; then
    echo "with a tray host the first instance should start without a window" >&2
    exit 1
fi

TMPDIR=$home/tmp-second timeout 10 "$program" || { echo "the second instance did not exit with status 0" >&2; exit 1; }
visible_main_window >/dev/null || { echo "the first instance did not show its window" >&2; exit 1; }
kill -0 "$first" || { echo "the first instance is gone" >&2; exit 1; }
echo "second instance handed over to the first"
