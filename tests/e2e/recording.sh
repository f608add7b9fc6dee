#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A game recorded in a real terminal and replayed in another: the replay shows
# the screen the player last saw before Q, says the recording has ended and
# waits for a key; --check agrees. Neither opens any file but the recording
# and what every program reads (its libraries, the terminal's description),
# nor makes a folder or moves to one. A recording is never overwritten without
# --force, a FIFO is refused before the terminal changes, and recordings that
# cannot be played are refused with status 2
# and the file's name and the reason.
set -euo pipefail

build=${GARVOLK_BUILD:?}
source "$(dirname "$0")/common.bash" recording
recorder=$build/garvolk-recorder
play=$work/play
mkdir "$play"
cp -r "$build/play/." "$play/"
rm "$play/garvolk.bin"
rec=$work/game.rec

keys() { tmux_ send-keys -t "$1" "${@:2}"; }

tmux_ new-session -d -s player -x 80 -y 25 -c "$play" \
    "$silent_card $recorder record '$rec' 2>'$work/player.err'; echo \$? >'$work/player.status'; sleep 60"
wait_text player "Do you require VGA graphics mode ?"
keys player n Enter
wait_text player "Binbags carried:"
for key in Left Left Up Right Space Down Down; do keys player "$key"; done
# The seconds the panel's clock shows on a screen (it counts down once a
# second), if the screen shows the panel.
panel_time() { awk '/Time:/ { getline; gsub(/[^0-9 ]/, ""); print $4; exit }'; }
panel_shows_time() { screen_of "$1" | panel_time | grep -qx '[0-9][0-9]*'; }
# panel_at_most SESSION SECONDS: the panel's clock shows those or fewer.
panel_at_most() {
    local shown
    shown=$(screen_of "$1" | panel_time)
    [[ -n $shown ]] && ((shown <= $2))
}
# The player stands a while, so the replay has a stretch of play to run
# through at the speed the watcher chooses.
eventually panel_shows_time player || give_up "the panel shows no time: $(screen_of player)"
eventually panel_at_most player $(($(screen_of player | panel_time) - 12)) ||
    give_up "the panel's clock did not count down: $(screen_of player)"
# The screen the player sees last, once it has stood for half a second (the
# panel's clock moves on once a second), so the replay shows it as long.
for _ in $(seq 40); do
    seen=$(screen_of player)
    sleep 0.5
    [[ $(screen_of player) == "$seen" ]] && break
done
# The recording is written as the game goes.
[[ -s $rec ]] || fail "nothing of the recording was written while the game went on"
keys player q
[[ $(status_of player) == 0 ]] || fail "the recorded game ended with $(status_of player): $(cat "$work/player.err")"

status=0
"$recorder" replay "$rec" --check --shipped "$build/play" >"$work/check.out" 2>"$work/check.err" || status=$?
[[ $status == 0 ]] || fail "--check of the recording ended with $status: $(cat "$work/check.err")"
[[ $(cat "$work/check.out") == "$rec: played on the shipped screens
$rec: game 1 (text display): 0 screens cleared, final score 0; ended at Q
$rec: then the player pressed Q" ]] || fail "--check told: $(cat "$work/check.out")"
status=0
"$recorder" replay "$rec" --check --json >"$work/check.json" 2>"$work/check.err" || status=$?
[[ $status == 0 ]] && python3 - "$work/check.json" <<'PY' || fail "--check --json told: $(cat "$work/check.json")"
import json, sys
report = json.load(open(sys.argv[1]))
game = report["games"][0]
assert len(report["games"]) == 1 and report["unfinished"] is None, report
assert (game["ending"], game["screens"], game["score"], game["display"]) == ("quit", 0, 0, "text"), game
assert len(game["id"]) == 64 and game["seconds"] > 0, game
assert report["screens"]["shipped"] is False and len(report["screens"]["digest"]) == 64, report
assert report["program"]["ended"] == "player" and report["same"] and report["exit_status"] == 0, report
PY

# What a program opened, made or moved to, by its trace: every name but those
# of the system's own folders (its libraries, the terminal's description).
traced() {
    grep -E '(openat|open|creat|mkdir|mkdirat|chdir|fchdir)\(' "$1" | grep -oE '"[^"]*"' | tr -d '"' |
        grep -vE '^/(usr|lib|lib64|etc|proc|sys)/' | sort -u
}
traced_calls() { grep -cE '(mkdir|mkdirat|chdir|fchdir)\(' "$1" || true; }
# LeakSanitizer cannot work under a tracer: a sanitized build leaves its
# leaks unlooked for there.
if command -v strace >/dev/null; then
    (cd "$play" && LSAN_OPTIONS=detect_leaks=0 strace -f -qq -e trace=openat,open,creat,mkdir,mkdirat,chdir,fchdir \
        -o "$work/check.trace" "$recorder" replay "$rec" --check >/dev/null 2>&1) ||
        fail "--check under strace failed"
    [[ $(traced "$work/check.trace") == "$rec" && $(traced_calls "$work/check.trace") == 0 ]] ||
        fail "--check opened more than the recording: $(traced "$work/check.trace" | tr '\n' ' ')"
fi

watch_trace=
command -v strace >/dev/null && watch_trace="strace -f -qq -e trace=openat,open,creat,mkdir,mkdirat,chdir,fchdir -o '$work/watch.trace'"
tmux_ new-session -d -s watcher -x 80 -y 25 -c "$play" \
    "$silent_card ${watch_trace:+LSAN_OPTIONS=detect_leaks=0} $watch_trace $recorder replay '$rec' 2>'$work/watcher.err'; echo \$? >'$work/watcher.status'; sleep 60"
shows_seen() { [[ $(screen_of watcher) == "$seen" ]]; }
if ! eventually shows_seen; then
    fail "the replay never showed the screen the player last saw"
    diff <(echo "$seen") <(screen_of watcher) || true
fi
wait_text watcher "End of the recording: the player pressed Q. Press a key."
[[ -s $work/watcher.status ]] && fail "the replay did not wait for a key at its end"
keys watcher x
[[ $(status_of watcher) == 0 ]] || fail "the replay ended with $(status_of watcher): $(cat "$work/watcher.err")"
[[ $(ls -A "$play") == $(ls -A "$build/play" | grep -vx garvolk.bin) ]] || fail "the play folder changed"
if [[ -n $watch_trace ]]; then
    others=$(traced "$work/watch.trace" | grep -vxF -e "$rec" -e /dev/tty | grep -E "^$play/|^[^/]" || true)
    [[ -z $others && $(traced_calls "$work/watch.trace") == 0 ]] ||
        fail "the replay opened more than the recording: $others"
fi

# The watcher's keys: SPACE holds the replay (the panel's clock stands), SPACE
# again lets it go on, + four times plays it sixteen times as fast, so the
# rest of it is over in moments; Q ends a replay at once. The terminal's title
# and, in a terminal taller than the game, the row below it tell the speed and
# the pause.
tmux_ new-session -d -s controls -x 80 -y 27 -c "$work" \
    "$silent_card $recorder replay '$rec' 2>'$work/controls.err'; echo \$? >'$work/controls.status'; sleep 60"
wait_text controls "Binbags carried:"
# The row below the game, and the terminal's title.
state_is() {
    [[ $(screen_of controls | sed -n 27p) == "$1" &&
        $(tmux_ display-message -p -t controls '#{pane_title}') == "GARVOLK: $1" ]]
}
eventually state_is "replay ×1" || fail "the replay's state is not told: $(screen_of controls | sed -n 27p)"
keys controls Space
eventually state_is "replay ×1, paused" || fail "the pause is not told"
# Held, the screen stands: the panel's clock, which moves on every second,
# stays as it is for three. The first look may come before SPACE is taken.
screen_differs() { [[ $(screen_of "$1") != "$2" ]]; }
held_still=false
for _ in 1 2 3; do
    held=$(screen_of controls)
    if ! within 3 screen_differs controls "$held"; then
        held_still=true
        break
    fi
done
$held_still || fail "the replay went on while it was held"
# Sixteen times as fast, the panel's clock soon runs ahead of the clock on
# the wall by more than two seconds, which no replay at the player's pace
# can: it never shows a moment of the game before as much time has passed
# since it was let go (the panel counts whole seconds, so one more at most).
# The wall's clock is read before SPACE is sent and after each look at the
# screen, so a slow machine only makes the replay look slower. Its end, where
# the panel is gone, comes after the last time the player saw.
held_at=$(screen_of controls | panel_time)
last_time=$(panel_time <<<"$seen")
microseconds() { echo "${EPOCHREALTIME/[.,]/}"; }
ahead_of_wall() {
    local screen shown now
    screen=$(screen_of controls)
    now=$(microseconds)
    shown=$(panel_time <<<"$screen")
    [[ -z $shown && $screen == *"End of the recording"* ]] && shown=$last_time
    [[ -n $shown ]] && (((held_at - shown - 2) * 1000000 > now - let_go))
}
let_go=$(microseconds)
keys controls Space + + + +
eventually state_is "replay ×16" || fail "the speed is not told"
eventually ahead_of_wall || {
    fail "sixteen times as fast, the panel's clock went on from $held_at no faster than the wall's"
    print_pane controls
}
wait_text controls "End of the recording"
keys controls x
[[ $(status_of controls) == 0 ]] || fail "the fast replay ended with $(status_of controls)"
[[ $(tmux_ display-message -p -t controls '#{pane_title}') != GARVOLK* ]] ||
    fail "the terminal's title was not put back: $(tmux_ display-message -p -t controls '#{pane_title}')"
tmux_ new-session -d -s quit -x 80 -y 25 -c "$work" \
    "$silent_card $recorder replay '$rec' 2>'$work/quit.err'; echo \$? >'$work/quit.status'; sleep 60"
wait_text quit "Binbags carried:"
keys quit q
[[ $(status_of quit) == 0 ]] || fail "Q did not end the replay: $(status_of quit)"

# A recording is kept unless --force says otherwise.
before=$(cksum <"$rec")
status=0
(cd "$play" && "$recorder" record "$rec" </dev/null >/dev/null 2>"$work/again.err") || status=$?
[[ $status == 2 ]] && grep -qF "garvolk: $rec: the recording exists already (--force replaces it)" "$work/again.err" ||
    fail "recording over a recording: $status, $(cat "$work/again.err")"
[[ $(cksum <"$rec") == "$before" ]] || fail "a recording was overwritten without --force"

# A FIFO to record into is refused at once, --force or not, before anything
# of the terminal changes: its modes stay as they were.
mkfifo "$work/fifo.rec"
tmux_ new-session -d -s fifo -x 80 -y 25 -c "$play" \
    "stty -g >'$work/fifo.before'; $recorder record '$work/fifo.rec' --force 2>'$work/fifo.err'; echo \$? >'$work/fifo.code'; stty -g >'$work/fifo.after'; echo \$(cat '$work/fifo.code') >'$work/fifo.status'; sleep 60"
[[ $(status_of fifo) == 2 ]] || fail "recording into a FIFO ended with $(status_of fifo)"
grep -qFx "garvolk: $work/fifo.rec: it is a FIFO, not a regular file" "$work/fifo.err" ||
    fail "recording into a FIFO: $(cat "$work/fifo.err")"
cmp -s "$work/fifo.before" "$work/fifo.after" || fail "recording into a FIFO changed the terminal's modes"

# Recordings that cannot be played, each refused with its reason.
refused() {  # refused FILE REASON
    local status=0
    "$recorder" replay "$1" --check >/dev/null 2>"$work/refused.err" || status=$?
    [[ $status == 2 && $(cat "$work/refused.err") == "garvolk: $1: $2" ]] ||
        fail "replaying $1: status $status, $(cat "$work/refused.err")"
}
header=$'GARVOLK recording\nformat 2\nprogram 1.0.0\ndate 2026-12-18T12:00:00Z\ncounters\n\n'
refused "$work/nothing.rec" "it cannot be read: No such file or directory"
printf 'not a game\n' >"$work/other.rec"
refused "$work/other.rec" 'it is no recording of this game (it does not begin "GARVOLK recording")'
sed 's/^format 2$/format 7/' "$rec" >"$work/newer.rec"
refused "$work/newer.rec" "it was made in format 7 by a newer version of the game; this one reads format 2 and older"
head -c 300 "$rec" >"$work/short.rec"
refused "$work/short.rec" "it is cut short inside its files"
{ printf '%s' "$header"; printf '\002\177'; } >"$work/corrupt.rec"
refused "$work/corrupt.rec" "it is corrupt: an unknown record 127 at byte $((${#header} + 1))"
# A few bytes that ask for 2^62 readings of a clock that never moves are
# refused at once, as no game's wait reads it so.
{ printf '%s' "$header"; printf '\002\040\002\041\200\200\200\200\200\200\200\200\100'; } >"$work/still.rec"
refused "$work/still.rec" "it reads the clock more than 100,000 times in a row without its moving, more than any wait of the game does"
# Names from outside reach the terminal as text, never as its commands (here
# a write to the clipboard): the recording's own path, a stored file's name.
evil=$'\e]52;c;aGk=\a'
shown='\x1b]52;c;aGk=\x07'
printf 'not a game\n' >"$work/$evil.rec"
status=0
"$recorder" replay "$work/$evil.rec" --check >/dev/null 2>"$work/refused.err" || status=$?
[[ $status == 2 && $(cat "$work/refused.err") == "garvolk: $work/$shown.rec: it is no recording of this game (it does not begin \"GARVOLK recording\")" ]] ||
    fail "a path with control bytes: $status, $(cat -v "$work/refused.err")"
printf 'GARVOLK recording\nformat %s\n' "$evil" >"$work/format.rec"
status=0
"$recorder" replay "$work/format.rec" --check >/dev/null 2>"$work/refused.err" || status=$?
[[ $status == 2 && $(cat "$work/refused.err") == "garvolk: $work/format.rec: it is corrupt: the format \"$shown\" is no number" ]] ||
    fail "a header line with control bytes: $status, $(cat -v "$work/refused.err")"
{ printf '%s' "$header"; printf '\001\014%s\001\005\003xyz' "$evil"; } >"$work/named.rec"
status=0
"$recorder" replay "$work/named.rec" --check >/dev/null 2>"$work/refused.err" || status=$?
[[ $status == 2 && $(cat "$work/refused.err") == "garvolk: $work/named.rec: it is corrupt: a stored file is damaged ($shown)" ]] ||
    fail "a stored name with control bytes: $status, $(cat -v "$work/refused.err")"

# A recording cut short by a crash plays to where it ends, and says so.
size=$(stat -c %s "$rec")
head -c $((size - 200)) "$rec" >"$work/cut.rec"
status=0
"$recorder" replay "$work/cut.rec" --check >"$work/cut.out" 2>&1 || status=$?
[[ $status == 0 ]] && grep -qF "the recording was cut short here" "$work/cut.out" ||
    fail "a recording cut short: $status, $(cat "$work/cut.out")"

# A game played in the window, with no window to open here, is refused.
{ printf '%s' "$header"; printf '\002\060\001'; } >"$work/window.rec"
tmux_ new-session -d -s nowindow -x 80 -y 25 -c "$work" \
    "env -u DISPLAY -u WAYLAND_DISPLAY $recorder replay '$work/window.rec' 2>'$work/nowindow.err'; echo \$? >'$work/nowindow.status'; sleep 60"
[[ $(status_of nowindow) == 2 ]] || fail "a window's recording with no window ended with $(status_of nowindow)"
grep -qF "garvolk: $work/window.rec: it was played in the window, and no window can be opened here" \
    "$work/nowindow.err" || fail "a window's recording with no window: $(cat "$work/nowindow.err")"

if ((failures > 0)); then
    echo "$failures checks failed"
    exit 1
fi
echo "ok"
