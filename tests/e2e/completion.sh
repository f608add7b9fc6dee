#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A two-screen game in a real terminal, played to the completion ending: the
# name is pasted, longer than the fifteen keys the keyboard holds in play, with
# its line end, the chart is shown, "n" ends the program, and the chart file
# holds the whole name and the score.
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

screen() { screen_of game; }
keys() { tmux_ send-keys -t game "$@"; }

tmux_ new-session -d -s game -x 80 -y 25 -c "$work" \
    "$build/garvolk; echo \$? >'$work/game.status'; sleep 60"

# Each step needs the one before: a step not reached ends the script.
wait_text game "Do you require VGA graphics mode ?" || finish
keys n Enter
wait_text game "Congratulations, You have completed the game." || finish
wait_text game "Your final score was:" || finish
final=$(screen | sed -n 's/.*Your final score was: *\(-\?[0-9]*\).*/\1/p')
keys Space
wait_text game "What is your name?" || finish
# A paste reaches the terminal in one piece; its line end is a carriage return.
name="Bartholomew Binsworth"
tmux_ set-buffer -b name "$name"$'\n'
tmux_ paste-buffer -d -b name -t game
wait_text game "HIGH SCORE CHART" || finish
screen | grep -qE "1 \.  $final +$name" || { fail "the chart lacks the new entry"; screen; }
keys Space
wait_text game "Do you wish to play again? ?" || finish
keys n Enter

status=$(status_of game)
[[ $status == 0 ]] || fail "exit status $status"
printf '"%s",%s\r\n"",0\r\n"",0\r\n' "$name" "$final" >"$work/expected.dat"
cmp -s "$work/expected.dat" "$work/highscr.dat" ||
    fail "highscr.dat holds: $(od -c "$work/highscr.dat")"
finish "completion ending played through, final score $final"
