#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A game recorded in its window on an X server of its own (Xvfb), with keys
# typed into the window as a player types them, then checked: the replay takes
# the recording's path to the same ending, and a replay shown in the window
# plays it to its end and waits for a key there.
set -euo pipefail

build=${GARVOLK_BUILD:?}
for tool in Xvfb xdpyinfo xwininfo xdotool tmux; do
    command -v "$tool" >/dev/null ||
        { echo "FAIL: $tool is not installed (scripts/bootstrap installs it)"; exit 1; }
done
source "$(dirname "$0")/common.bash" recording-window
recorder=$build/garvolk-recorder
quiet_leaks="LSAN_OPTIONS=detect_leaks=0"

read -r display _ < <(xserver recording) || { echo "FAIL: no Xvfb display could be started"; exit 1; }

# The window's id, if it is open now, found by its class: a replay's title
# tells its speed.
window_now() {
    DISPLAY=$display xdotool search --class '^garvolk$' 2>/dev/null | head -n1 | grep .
}
window_title() { DISPLAY=$display xdotool getwindowname "$1" 2>/dev/null; }
# The window's id once it is open; the window can take a while on a busy machine.
window_id() {
    eventually window_now && return 0
    echo "FAIL: the window never opened" >&2
    return 1
}
# Keys typed into the window; the window may be made again as it first opens,
# so a key that finds no window looks for it again.
press() {
    local win
    for _ in $(seq 100); do
        win=$(window_id) || break
        DISPLAY=$display xdotool key --window "$win" "$@" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "FAIL: the keys $* never reached the window" >&2
    exit 1
}

play=$work/play
mkdir "$play"
cp -r "$build/play/." "$play/"
rec=$work/window.rec
tmux_ new-session -d -s player -x 80 -y 25 -c "$play" \
    "DISPLAY=$display $silent_card $quiet_leaks $recorder record '$rec' 2>'$work/player.err'; echo \$? >'$work/player.status'; sleep 60"
wait_text player "Do you require VGA graphics mode ?"
tmux_ send-keys -t player y Enter
# The playfield is drawn once the title has waited its moment; keys typed
# before it wait in the keyboard's buffer.
for key in Left Left Up Right space Down Down Right; do
    press "$key"
    sleep 0.3
done
# xdotool types into the window that has the focus through the X server's
# own keyboard, and sends the release to the window: one gone meanwhile (made
# again as it first opens, or closed by Q) never gets it, and the key stays
# held on the server, where the next window to take the focus finds it
# pressed (a Q held ends the replay below as its window opens). So Q is only
# pressed, and every key typed is let go once the game has ended.
DISPLAY=$display xdotool keydown --window "$(window_id)" q 2>/dev/null || true
player_status=$(status_of player)
DISPLAY=$display xdotool keyup Left Up Right space Down q
[[ $player_status == 0 ]] || fail "the recorded game ended with $player_status: $(cat "$work/player.err")"

status=0
"$recorder" replay "$rec" --check >"$work/check.out" 2>"$work/check.err" || status=$?
[[ $status == 0 ]] || fail "--check of the window's recording ended with $status: $(cat "$work/check.err")"
grep -qF "$rec: game 1 (in the window): 0 screens cleared, final score 0; ended at Q" "$work/check.out" &&
    grep -qF "$rec: then the player pressed Q" "$work/check.out" ||
    fail "--check told: $(cat "$work/check.out")"

# Where no window can be opened, the window's recording is refused.
tmux_ new-session -d -s nowindow -x 80 -y 25 -c "$work" \
    "env -u DISPLAY $recorder replay '$rec' 2>'$work/nowindow.err'; echo \$? >'$work/nowindow.status'; sleep 60"
[[ $(status_of nowindow) == 2 ]] && grep -qF "it was played in the window" "$work/nowindow.err" ||
    fail "the window's recording without a window: $(status_of nowindow), $(cat "$work/nowindow.err")"

# Shown again in the window, at sixteen times the pace, to its end; a key in
# the window ends it.
tmux_ new-session -d -s watcher -x 80 -y 25 -c "$work" \
    "DISPLAY=$display $silent_card $quiet_leaks $recorder replay '$rec' 2>'$work/watcher.err'; echo \$? >'$work/watcher.status'; sleep 60"
window_id >/dev/null || fail "the replay's window never opened"
titled() { [[ $(window_title "$(window_now)") == "$1" ]]; }
eventually titled "GARVOLK: replay ×1" || fail "the replay's window is titled $(window_title "$(window_now)")"
tmux_ send-keys -t watcher + + + +
eventually titled "GARVOLK: replay ×16" || fail "the replay's window does not tell its speed: $(window_title "$(window_now)")"
# x is typed into the window until the replay, waiting at its end, takes it.
ended_by_key() {
    [[ -s $work/watcher.status ]] && return 0
    local win
    win=$(window_now) && DISPLAY=$display xdotool key --window "$win" x 2>/dev/null
    return 1
}
eventually ended_by_key || true
[[ $(status_of watcher) == 0 ]] || fail "the replay in the window ended with $(status_of watcher): $(cat "$work/watcher.err")"

if ((failures > 0)); then
    echo "$failures checks failed"
    exit 1
fi
echo "ok"
