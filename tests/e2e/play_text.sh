#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The built game in a real 80x25 terminal: the text display chosen, the first
# screen drawn with its frame and panel, a few steps, then Q; nothing on
# standard error after that normal end, whatever the sound system said.
set -euo pipefail

build=${GARVOLK_BUILD:?}
source "$(dirname "$0")/common.bash" play-text
play=$work/play
mkdir "$play"
cp -r "$build/play/." "$play/"
cd "$play"
[ -f screen1.asc ] || { echo "no screen1.asc in the play folder"; exit 1; }

tmux_ new-session -d -s game -x 80 -y 25 \
    "./garvolk.bin 2>'$play/stderr'; echo \$? > '$work/game.status'"
tmux_ set-option -g remain-on-exit on >/dev/null

pane() { screen_of game; }
# The characters of console row r from column c (both from 1), n of them.
cells() {
    pane | python3 -c "
import sys
line = sys.stdin.buffer.read().decode('utf-8').split('\n')[$1 - 1].ljust(80)
sys.stdout.buffer.write(line[$2 - 1:$2 - 1 + ${3:-1}].encode('utf-8'))"
}
at() { cells "$1" "$2" 1; }
# The terminal shows a change a moment after the key that makes it.
soon() { eventually "$@"; }

# The first screen is what every check below looks at.
wait_text game "graphics mode" || finish
tmux_ send-keys -t game n Enter
wait_text game "Binbags carried:" || finish

label_at() { [ "$(cells 21 "$1" ${#2})" = "$2" ]; }
for label in "3:Score:" "22:Binbags carried:" "41:Screen number:" "60:Time:"; do
    col=${label%%:*}
    text=${label#*:}
    soon label_at "$col" "$text" || fail "row 21 has no '$text' at column $col"
done
[ "$(cells 2 2 15)" = "  Liners Dumped" ] || fail "item box label"
[ "$(cells 4 2 14)" = "  Total Liners" ] || fail "item box label"
[ "$(at 1 1)" = "┌" ] && [ "$(at 1 17)" = "┐" ] || fail "item box corners"
[ "$(at 1 20)" = "┌" ] && [ "$(at 1 61)" = "┐" ] || fail "playfield top corners"
[ "$(at 18 20)" = "└" ] && [ "$(at 18 61)" = "┘" ] || fail "playfield bottom corners"
[ "$(at 20 1)" = "┌" ] && [ "$(at 23 80)" = "┘" ] || fail "status bar corners"

# Where the player starts, and a free neighbour to step onto, from the file.
read -r prow pcol key backKey nrow ncol < <(python3 - <<'PY'
rows = open("screen1.asc", "rb").read().split(b"\r\n")
dump_row, dump_col, _ = (int(float(x)) for x in rows[1].split(b","))
game_map = rows[2:34]
view_top = 0 if dump_row <= 12 else min(16, 4 * ((dump_row - 9) // 4))
blocked = {1, 2, 19, 20, 219, 35, 40, 41, 91, 93, 36, 21, 95, 240, 17, 153, 154}
r = dump_row - view_top
back = {"Right": "Left", "Left": "Right", "Up": "Down", "Down": "Up"}
for key, dr, dc in (("Right", 0, 1), ("Left", 0, -1), ("Up", -1, 0), ("Down", 1, 0)):
    nr, nc = r + dr, dump_col + dc
    # A step that stays inside the View rows 5..11 never scrolls it.
    if 5 <= nr <= 11 and 0 <= nc <= 39 and game_map[view_top + nr - 1][nc] not in blocked:
        print(r + 1, dump_col + 21, key, back[key], nr + 1, nc + 21)
        break
else:
    print(r + 1, dump_col + 21, "none", "none", 0, 0)
PY
)
# The player's mark stands on one cell and not on the other.
player_on() { [ "$(at "$1" "$2")" = "æ" ] && [ "$(at "$3" "$4")" != "æ" ]; }
[ "$(at "$prow" "$pcol")" = "æ" ] || fail "no player at row $prow, column $pcol"
if [ "$key" != none ]; then
    tmux_ send-keys -t game "$key"
    soon player_on "$nrow" "$ncol" "$prow" "$pcol" || fail "the player did not step $key"
    tmux_ send-keys -t game "$backKey"
    soon player_on "$prow" "$pcol" "$nrow" "$ncol" || fail "the player did not step back"
fi

tmux_ send-keys -t game q
status=$(status_of game)
[[ $status == 0 ]] || fail "Q ended the game with status $status"
! pane | grep -qF "Binbags carried:" || fail "the game's screen stayed on the terminal"
[ ! -s stderr ] || fail "a normal end wrote on standard error: $(cat stderr)"
finish "the first screen was drawn, walked on and left with Q"
