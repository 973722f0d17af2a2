#!/usr/bin/env bash
# Starts the real program on a virtual X display, checks its window from outside, and ends it with Esc and a key.
# Usage: window_test.sh <path to quellar>
set -euo pipefail

binary=$(realpath "$1")
work=$(mktemp -d)
xvfb_pid=""
program_pid=""

cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [ -s "$work/program.err" ]; then
        echo "--- program stderr:" >&2
        tail -n 20 "$work/program.err" >&2
    fi
    exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    local seconds=$1
    shift
    local tries=$((seconds * 10))
    while [ "$tries" -gt 0 ]; do
        if "$@"; then return 0; fi
        sleep 0.1
        tries=$((tries - 1))
    done
    return 1
}

program_running() { kill -0 "$program_pid" 2>/dev/null; }

# Xvfb picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
xvfb_pid=$!
wait_for 20 test -s "$work/display" || fail "the virtual X server did not start"
export DISPLAY=":$(head -n 1 "$work/display")"

# The program runs in a working folder of its own.
(cd "$work" && exec "$binary" >"$work/program.out" 2>"$work/program.err") &
program_pid=$!

window_id() { xdotool search --name '^Quellar$' 2>/dev/null | head -n 1; }
window_found() { [ -n "$(window_id)" ]; }
wait_for 30 window_found || fail "no window titled \"Quellar\" appeared"
window=$(window_id)

geometry() {
    xwininfo -id "$window" | awk '
        /Absolute upper-left X:/ { x = $4 }
        /Absolute upper-left Y:/ { y = $4 }
        /Width:/ { w = $2 }
        /Height:/ { h = $2 }
        END { printf "%sx%s+%s+%s\n", w, h, x, y }'
}
geometry_right() { [ "$(geometry)" = "1777x1000+0+0" ]; }
# Size and position are carried out a moment after the title.
wait_for 10 geometry_right || fail "window geometry is $(geometry), not 1777x1000+0+0"
program_running || fail "the program ended before any key was sent"

xdotool mousemove 100 100
xdotool windowfocus "$window"
xdotool key Escape

# Esc shows "Press any key to continue"; keys queued before that prompt are
# discarded, so keep pressing until the program has ended.
tries=140
while program_running && [ "$tries" -gt 0 ]; do
    sleep 0.5
    xdotool key space 2>/dev/null || true
    tries=$((tries - 1))
done
program_running && fail "the program did not end after Esc and a key"

set +e
wait "$program_pid"
status=$?
set -e
program_pid=""
[ "$status" -eq 0 ] || fail "the program exited with status $status"
echo "window test passed"
