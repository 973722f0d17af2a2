#!/usr/bin/env bash
# Starts the real program on virtual X displays, without a window manager and with openbox, and checks from outside how its window behaves.
# Usage: window_test.sh <path to quellar> <path to xwd_probe> <path to the file faults library>
#
# Each suite runs on a display of its own, the three side by side. Every check
# waits for what it looks for with a generous limit; the only fixed spans are
# the CPU measurements and the seconds within which a closed window must have
# ended the process.
set -euo pipefail

# Mesa's software renderer would start a thread per core in each of the three
# programs running side by side; two each keep the machine free enough.
export LP_NUM_THREADS=2

binary=$(realpath "$1")
probe=$(realpath "$2")
faults=$(realpath "$3")
work=$(mktemp -d)
suites=""
cleanup() {
    # A suite's own trap ends what it started.
    for suite_pid in $suites; do kill "$suite_pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# ---------------------------------------------------------------------------
# Helpers; each suite runs them in its own subshell with its own DISPLAY and $dir
# ---------------------------------------------------------------------------

fail() {
    echo "FAIL [$suite]: $*" >&2
    if [ -s "$dir/program.err" ]; then
        echo "--- program stderr:" >&2
        tail -n 20 "$dir/program.err" >&2
    fi
    exit 1
}

note() { echo "[$suite] $*"; }

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    local tries=$(($1 * 10))
    shift
    while [ "$tries" -gt 0 ]; do
        if "$@"; then return 0; fi
        sleep 0.1
        tries=$((tries - 1))
    done
    return 1
}

# -noreset: by default the server resets when its last client leaves, and a
# program started in that moment cannot open the display.
start_display() {
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.err" &
    xvfb_pid=$!
    wait_for 20 test -s "$dir/display" || fail "the virtual X server did not start"
    export DISPLAY=":$(head -n 1 "$dir/display")"
    # The number is written once the server listens; on a busy machine its
    # first connections can still be refused for a moment.
    wait_for 20 xdpyinfo >/dev/null 2>&1 || fail "the virtual X server $DISPLAY takes no connections"
}

program_running() { kill -0 "$program_pid" 2>/dev/null; }
window_id() { xdotool search --name '^Quellar$' 2>/dev/null | head -n 1; }
window_found() { [ -n "$(window_id)" ]; }
geometry() {
    xwininfo -id "$window" | awk '
        /Absolute upper-left X:/ { x = $4 }
        /Absolute upper-left Y:/ { y = $4 }
        /Width:/ { w = $2 }
        /Height:/ { h = $2 }
        END { printf "%sx%s+%s+%s\n", w, h, x, y }'
}
size_is() { [ "$(geometry | cut -d+ -f1)" = "$1" ]; }

# Starts the program in a working folder of its own, with the environment
# settings given, and waits until its window has the screen's size: the
# program has then carried out its start-up.
# Its home and runtime folders are the suite's own too: the sound library keeps
# a runtime folder of the sound server's client there, which would otherwise
# outlive the test in the temporary folder and the user's home.
start_program() {
    mkdir -p "$dir/run" "$dir/home"
    mkdir -p -m 700 "$dir/runtime"
    (cd "$dir/run" && exec env HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" "$@" "$binary" \
        >"$dir/program.out" 2>"$dir/program.err") &
    program_pid=$!
    wait_for 30 window_found || fail "no window titled \"Quellar\" appeared"
    window=$(window_id)
    wait_for 10 size_is 1777x1000 || fail "the window is $(geometry), not 1777 x 1000"
    program_running || fail "the program ended before any key was sent"
    xdotool windowfocus "$window"
}

press() {
    xdotool windowfocus "$window" 2>/dev/null || true
    xdotool key "$@"
}

# Earth: "WIDTH HEIGHT X Y W H LEFT RIGHT" of a screenshot of the window.
earth() {
    xwd -silent -id "$window" -out "$dir/shot.xwd" 2>/dev/null && "$probe" "$dir/shot.xwd" earth
}
earth_shown() { local e; e=$(earth) && [ "$(echo "$e" | cut -d' ' -f5)" -gt 100 ]; }
# A hash of the scenario's name in the top status bar.
title_hash() { xwd -silent -id "$window" -out "$dir/title.xwd" && "$probe" "$dir/title.xwd" hash 0 0 400 16; }

title_changed() { [ "$(title_hash)" != "$title_before" ]; }

start_scene() {
    press F1
    wait_for 20 earth_shown || fail "F1 did not show a skip scene"
}

# CPU time of the whole process over $1 seconds, in hundredths of one core.
cpu_percent() {
    local hz before after
    hz=$(getconf CLK_TCK)
    before=$(awk '{ print $14 + $15 }' "/proc/$program_pid/stat")
    sleep "$1"
    after=$(awk '{ print $14 + $15 }' "/proc/$program_pid/stat")
    echo $(((after - before) * 100 / (hz * $1)))
}

# Idle means idle: well under one core, after a moment to settle.
expect_idle() {
    sleep 0.5
    local cpu
    cpu=$(cpu_percent 3)
    note "CPU $1: $cpu % of one core"
    [ "$cpu" -lt 40 ] || fail "$cpu % of one core $1"
}

rss_mb() { echo $(($(awk '/VmRSS/ { print $2 }' "/proc/$program_pid/status") / 1024)); }

# Runs the outside action "$2 ..." and expects the process to end with exit
# status $1 ("nonzero": any failure, but not a signal). The program ends within
# a tenth of a second or so; the kernel's teardown of a process that size can
# take seconds on a heavily loaded machine, so the limit is twenty seconds:
# only a program that keeps running goes past it.
expect_exit() {
    local expected=$1 tries=200 status
    shift
    "$@"
    while program_running && [ "$tries" -gt 0 ]; do
        sleep 0.1
        tries=$((tries - 1))
    done
    program_running && fail "the program still runs 20 s after: $*"
    set +e
    wait "$program_pid"
    status=$?
    set -e
    if [ "$expected" = nonzero ]; then
        [ "$status" -ne 0 ] && [ "$status" -lt 128 ] || fail "exit status $status after: $* (a failure, not a signal, expected)"
    else
        [ "$status" -eq "$expected" ] || fail "exit status $status after: $* ($expected expected)"
    fi
    [ ! -e "$dir/run/core" ] || fail "a core dump after: $*"
}

close_window() { xdotool windowclose "$window"; }
send_signal() { kill "-$1" "$program_pid"; }

# The image folder holds only the earlier image, as it was: no new image and
# no unfinished one.
expect_only_earlier_image() {
    [ "$(ls -A "$dir/run/D:/Halvoria")" = "earlier.bmp" ] ||
        fail "the image folder holds: $(ls -A "$dir/run/D:/Halvoria" | tr '\n' ' ')"
    [ "$(cat "$dir/run/D:/Halvoria/earlier.bmp")" = "an earlier image" ] || fail "the earlier image changed"
}

# An image folder with an earlier image in it.
make_image_folder() {
    mkdir -p "$dir/run/D:/Halvoria"
    echo "an earlier image" >"$dir/run/D:/Halvoria/earlier.bmp"
}
kill_connection() { xdotool windowkill "$window"; }

# A resize from outside keeps square pixels: the Earth stays round, and the
# picture is centred between black bars.
expect_round_earth_after_resize() {
    xdotool windowsize "$window" 1900 700
    wait_for 10 size_is 1900x700 || fail "the window was not resized: $(geometry)"
    local e width height ew eh left right
    wait_for 10 earth_shown || fail "no Earth after the resize"
    sleep 0.3  # the redraw at the new size
    e=$(earth)
    read -r width height _ _ ew eh left right <<<"$e"
    note "after a resize to ${width}x${height}: Earth ${ew}x${eh}, black bars $left and $right"
    [ $((ew * 100 / eh)) -ge 95 ] && [ $((ew * 100 / eh)) -le 105 ] || fail "the Earth is ${ew}x${eh}: not round"
    [ "$left" -gt 250 ] && [ $((left - right)) -le 2 ] && [ $((right - left)) -le 2 ] ||
        fail "the picture is not centred between black bars ($left, $right)"
}

# ---------------------------------------------------------------------------
# The suites: three displays side by side, two without a window manager
# ---------------------------------------------------------------------------

# A suite ends what it started, however it ends.
end_suite_jobs() {
    local pids
    pids=$(jobs -p)
    [ -z "$pids" ] || kill $pids 2>/dev/null || true
    wait 2>/dev/null || true
}

begin_suite() {
    suite=$1
    dir="$work/$1"
    mkdir -p "$dir"
    trap end_suite_jobs EXIT
    start_display
}

# Without a window manager: identity, Alt keys, and idle where the program waits.
suite_idle() {
    begin_suite idle

    # Identity, the start, a scene, Alt+F4 ignored, a pause, then the close.
    start_program
    [ "$(geometry)" = "1777x1000+0+0" ] || fail "window geometry is $(geometry), not 1777x1000+0+0"
    xprop -id "$window" WM_CLASS | grep -q '= "quellar", "quellar"$' || fail "WM_CLASS: $(xprop -id "$window" WM_CLASS)"
    xprop -id "$window" WM_ICON_NAME | grep -q '= "Quellar"$' || fail "icon name: $(xprop -id "$window" WM_ICON_NAME)"
    if grep -qE '^(ALSA lib|AL lib)' "$dir/program.err" || [ "$(grep -c . "$dir/program.err")" -gt 1 ]; then
        fail "more than one line about the sound at the start"
    fi
    start_scene
    note "resident memory in a scene: $(rss_mb) MB"
    title_before=$(title_hash)
    press alt+F4
    sleep 1
    program_running || fail "Alt+F4 ended the program"
    [ "$(title_hash)" = "$title_before" ] || fail "Alt+F4 changed the scene"
    press F4  # the same key without Alt does change it: the check above can see a change
    wait_for 10 title_changed || fail "F4 did not change the scene's name"
    press space
    expect_idle "in a pause"
    expect_exit 0 close_window

    # The image-saving dialog.
    start_program
    start_scene
    press p
    expect_idle "in the image-saving dialog"
    expect_exit 0 close_window
}

# Without a window manager: a resize, every way the program ends, idle at its prompt.
suite_ends() {
    begin_suite ends

    # A resize, then the close while the scene runs.
    start_program
    start_scene
    expect_round_earth_after_resize
    expect_exit 0 close_window

    # The error box (the default image folder does not exist here).
    start_program
    start_scene
    press ctrl+p
    wait_for 10 grep -q 'Unhandled Error' "$dir/program.err" || fail "Ctrl+P raised no error box"
    expect_exit 0 close_window

    # SIGTERM while the disk-full box is up: the unfinished image goes, the
    # status tells the signal. Writes to the image fail as on a full disk.
    make_image_folder
    start_program LD_PRELOAD="$faults" QUELLAR_FAULT_STEP=write QUELLAR_FAULT_ERRNO=28
    start_scene
    press ctrl+p
    wait_for 10 grep -q 'Unhandled Error #61' "$dir/program.err" || fail "Ctrl+P raised no disk-full box"
    expect_exit 143 send_signal TERM
    grep -qx 'quellar: ended by SIGTERM' "$dir/program.err" || fail "no word on SIGTERM"
    expect_only_earlier_image

    # SIGHUP while the image is being written, slowly.
    rm -f "$dir/writing"
    start_program LD_PRELOAD="$faults" QUELLAR_SLOW_WRITE_MS=1000 QUELLAR_SLOW_WRITE_MARK="$dir/writing"
    start_scene
    press ctrl+p
    wait_for 10 test -e "$dir/writing" || fail "Ctrl+P wrote no image"
    expect_exit 129 send_signal HUP
    grep -qx 'quellar: ended by SIGHUP' "$dir/program.err" || fail "no word on SIGHUP"
    expect_only_earlier_image
    rm -rf "$dir/run/D:"

    # The display connection lost: one line, a failure status, no crash.
    start_program
    start_scene
    expect_exit nonzero kill_connection
    grep -q 'connection to the display was lost' "$dir/program.err" || fail "no word on the lost display"

    # Esc, the prompt, a key: the program's own end.
    start_program
    start_scene
    press Escape
    expect_idle "at the \"Press any key\" prompt"
    expect_exit 0 press space
}

# With openbox as the window manager.
suite_openbox() {
    begin_suite openbox
    openbox >"$dir/openbox.log" 2>&1 &
    wait_for 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"

    # Destroyed from outside while a scene runs.
    start_program
    start_scene
    expect_exit 0 close_window

    # Alt+F4 is the window manager's: it closes the window, here in a pause.
    start_program
    start_scene
    press space
    sleep 0.5
    expect_exit 0 press alt+F4

    # A resize by the window manager, then the dialog, then the close.
    start_program
    start_scene
    expect_round_earth_after_resize
    press p
    sleep 0.5
    expect_exit 0 close_window
}

# Side by side where the machine has the cores for it, else one after another.
status=0
if [ "$(nproc)" -ge 4 ]; then
    for name in suite_idle suite_ends suite_openbox; do
        ("$name") &
        suites="$suites $!"
    done
    for suite_pid in $suites; do wait "$suite_pid" || status=1; done
    suites=""
else
    for name in suite_idle suite_ends suite_openbox; do ("$name") || status=1; done
fi
[ "$status" -eq 0 ] || exit 1
echo "window test passed"
