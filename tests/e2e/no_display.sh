#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The built game answered "y" in a terminal where no window can be opened:
# it stays in the terminal, the credit line and "PLEASE WAIT A MOMENT" stand
# side by side on row 22 from column 30, and the game is then played in the
# text display. After Q the one line on standard error says why it left the
# window. Without a terminal too, the one line says why it cannot begin.
set -euo pipefail
export LC_ALL=C.UTF-8

build=${GARVOLK_BUILD:?GARVOLK_BUILD names the build folder}
play=$build/play
[[ -x $play/garvolk.bin ]] || { echo "FAIL: no game at $play/garvolk.bin"; exit 1; }

source "$(dirname "$0")/common.bash" no-display
mkdir "$work/play"
cp -r "$play/." "$work/play/"

esc=$'\e'

# Waits for a row (from 1) of a pane to match an extended regular
# expression; the screen that matched stays in $work/$run.screen, with its
# colours as escape sequences.
plain() { sed "s/$esc\[[0-9;]*m//g" "$1"; }
row_matches() {
    tmux_ capture-pane -p -e -t "$1" >"$work/$1.screen"
    plain "$work/$1.screen" | sed -n "${2}p" | grep -qE -- "$3"
}
wait_row() {
    eventually row_matches "$@" && return 0
    echo "--- screen of $1:"
    screen_of "$1"
    return 1
}

# SDL and the X, Wayland and D-Bus libraries it loads keep some memory to the
# end of the program, which a sanitized build would report as leaks of the
# game and turn into exit status 1; its other checks stay on.
quiet_leaks="LSAN_OPTIONS=detect_leaks=0"

# A display number no X server answers on.
unserved=$((6000 + $$ % 3000))
while [[ -e /tmp/.X11-unix/X$unserved || -e /tmp/.X$unserved-lock ]]; do unserved=$((unserved + 1)); done

# With no terminal either the game cannot begin, and its own line is all that
# is said: no library's complaint of a display it looked for (Wayland's of a
# missing XDG_RUNTIME_DIR) comes before it.
status=0
said=$(cd "$work/play" && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER \
    $silent_card $quiet_leaks ./garvolk.bin </dev/null 2>&1 >/dev/null) || status=$?
[[ $status == 2 && $said == "garvolk: no terminal and no display to play on" ]] ||
    fail "without a terminal or a display: status $status, and said: $said"

# A window's library the loader finds first but cannot load, as a broken or
# half-installed SDL is met.
mkdir "$work/unloadable"
: >"$work/unloadable/libSDL2-2.0.so.0"
no_window="no window could be opened: no display to open it on, or the display refused it"
cases=("unset|-u DISPLAY -u XDG_RUNTIME_DIR|$no_window" "unserved|DISPLAY=:$unserved|$no_window")
# Without its library the window cannot open whatever display there is, and
# the line says so, not that the display was missing.
grep -qx 'GARVOLK_WINDOW:BOOL=ON' "$build/CMakeCache.txt" &&
    cases+=("unloadable|DISPLAY=:$unserved LD_LIBRARY_PATH=$work/unloadable|the window's library could not be loaded: $work/unloadable/libSDL2-2.0.so.0: file too short")

# Each case: its name, how its environment leaves the game without a window,
# and why the game's one line says it played in the terminal. The game
# recorded says the same, and only that.
programs=("game|./garvolk.bin" "recorded|$build/garvolk-recorder record '$work/recorded.rec' --force")
runs=()
for case in "${cases[@]}"; do
    for program in "${programs[@]}"; do runs+=("$case|$program"); done
done
for each in "${runs[@]}"; do
    IFS='|' read -r name how why kind command <<<"$each"
    run=$name-$kind
    tmux_ new-session -d -s "$run" -x 80 -y 25 \
        "cd '$work/play' && env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER $how $silent_card $quiet_leaks $command 2>'$work/$run.err'; echo \$? >'$work/$run.status'; sleep 60"
    wait_row "$run" 1 "^Do you require VGA graphics mode \?" || { fail "$run: no question"; continue; }
    tmux_ send-keys -t "$run" y Enter
    # Row 22: 29 blanks, the credit line in light red, then at once the
    # waiting line in light grey; the question and its answer stay above.
    if wait_row "$run" 22 "^ {29}[^ ].*PLEASE WAIT A MOMENT *\$"; then
        sed -n 22p "$work/$run.screen" | grep -qE "^ {29}$esc\[91m[^ $esc][^$esc]*$esc\[37mPLEASE WAIT A MOMENT" ||
            fail "$run: the two lines of row 22 are not in light red and light grey"
        first=$(plain "$work/$run.screen" | sed -n 1p)
        [[ $first == "Do you require VGA graphics mode ?y" ]] ||
            fail "$run: row 1 does not show the question and its answer: $first"
    else
        fail "$run: row 22 does not hold the credit line and PLEASE WAIT A MOMENT from column 30"
    fi
    # The game goes on in the text display.
    wait_row "$run" 21 "Binbags carried:" || fail "$run: the first screen was not drawn in the terminal"
    tmux_ send-keys -t "$run" q
    status=$(status_of "$run")
    [[ $status == 0 ]] || fail "$run: Q ended the game with status $status: $(cat "$work/$run.err")"
    [[ $(cat "$work/$run.err") == "garvolk: played in the text display: $why" ]] ||
        fail "$run: standard error does not hold the one line of why: $(cat "$work/$run.err")"
    tmux_ kill-session -t "$run"
done

finish "without a display the game stays in the terminal"
