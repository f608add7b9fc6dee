#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A two-screen game in a real terminal, played to the completion ending: the
# name is typed, the chart is shown, "n" ends the program, and the chart file
# holds the name and the score.
set -euo pipefail

build=${GARVOLK_BUILD:?}
source "$(dirname "$0")/common.bash" completion

# Two screens without bins or liners: each is cleared the moment it is drawn.
for n in 1 2; do
    {
        printf '0\r\n1,0,100\r\n'
        for _ in $(seq 32); do printf '%40s\r\n' ''; done
    } >"$work/screen$n.asc"
    "$build/garvolk-screen" sign "$work/screen$n.asc" >/dev/null
done

# capture-pane drops the blanks at the end of a row, so texts are matched without them.
screen() { tmux_ capture-pane -p -t game; }
waitFor() { wait_text game "$1"; }
keys() { tmux_ send-keys -t game "$@"; }

tmux_ new-session -d -s game -x 80 -y 25 -c "$work" \
    "$build/garvolk; echo \$? >'$work/status'; sleep 60"

waitFor "Do you require VGA graphics mode ?"
keys n Enter
waitFor "Congratulations, You have completed the game."
waitFor "Your final score was:"
final=$(screen | sed -n 's/.*Your final score was: *\(-\?[0-9]*\).*/\1/p')
keys Space
waitFor "What is your name?"
keys "Tess Tipper" Enter
waitFor "HIGH SCORE CHART"
screen | grep -qE "1 \.  $final +Tess Tipper" || { echo "the chart lacks the new entry" >&2; screen >&2; exit 1; }
keys Space
waitFor "Do you wish to play again? ?"
keys n Enter

for _ in $(seq 400); do
    [ -s "$work/status" ] && break
    sleep 0.1
done
status=$(cat "$work/status")
[ "$status" = 0 ] || { echo "exit status $status" >&2; exit 1; }

printf '"Tess Tipper",%s\r\n"",0\r\n"",0\r\n' "$final" >"$work/expected.dat"
cmp -s "$work/expected.dat" "$work/highscr.dat" || {
    echo "highscr.dat holds:" >&2
    od -c "$work/highscr.dat" >&2
    exit 1
}
echo "completion ending played through, final score $final"
