#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The screen editor in a real 80x25 terminal: a screen opened, a wall drawn
# with the keys and one with the mouse, undone and redone, saved and checked,
# played in the game and come back from, then the quit question.
set -euo pipefail
source "$(dirname "$0")/common.bash" editor

build=${GARVOLK_BUILD:?}
# A blank town with the dump point at row 8, column 20, a bin and a liner.
python3 - "$work/screen.asc" <<'PY'
import sys
rows = [bytearray(b" " * 40) for _ in range(32)]
rows[7][25] = 153
rows[11][5] = 154
with open(sys.argv[1], "wb") as f:
    f.write(b"0\r\n8,20,100\r\n" + b"".join(bytes(r) + b"\r\n" for r in rows))
PY
"$build/garvolk-screen" sign "$work/screen.asc" >/dev/null
cp "$work/screen.asc" "$work/original.asc"
before=$(od -An -tx1 "$work/screen.asc")
checksum=$(head -1 "$work/screen.asc" | tr -d '\r')
route=$("$build/garvolk-screen" solve "$work/screen.asc" |
    sed -n 's/.*route of \([0-9]*\) steps for 2 items, \([0-9.]*\) s.*/\1 steps, \2 s/p')
[[ -n $route ]] || fail "the screen has no route"

screen() { screen_of edit; }
# The characters of terminal row r from column c (both from 1), n of them.
cells() {
    screen | python3 -c "
import sys
line = sys.stdin.buffer.read().decode('utf-8').split('\n')[$1 - 1].ljust(80)
sys.stdout.buffer.write(line[$2 - 1:$2 - 1 + ${3:-1}].encode('utf-8'))"
}
# A step the rest needs: not reached, the script ends with the count so far.
waitFor() { wait_text edit "$1" || finish; }
cell_is() { [[ $(cells "$1" "$2") == "$3" ]]; }
# Waits until a cell shows the glyph; a cell that never does is counted.
waitForCell() {
    eventually cell_is "$1" "$2" "$3" ||
        fail "row $1, column $2 never showed $3 (it shows '$(cells "$1" "$2")')"
}
keys() { tmux_ send-keys -t edit "$@"; }
# A mouse report as xterm sends it: button code, then 1-based column and row.
mouse() { printf '\e[M%b%b%b' "\\x$(printf %x $((32 + $1)))" \
    "\\x$(printf %x $((32 + $2)))" "\\x$(printf %x $((32 + $3)))"; }

tmux_ new-session -d -s edit -x 80 -y 25 -c "$work" \
    "'$build/garvolk-screen' edit screen.asc; echo \$? >'$work/editor.status'; sleep 60"

waitFor "as saved"
waitFor "Checksum   $checksum, matches"
waitFor "Route      $route: fits"
# The frame, and the dump point at map row 8, column 20 under the cursor.
[[ $(cells 1 1) == "┌" && $(cells 18 42) == "┘" ]] || fail "the map's frame"
[[ $(cells 9 22) == " " ]] || fail "the dump point's cell"

# Map row r, column c is at terminal row r + 1, column c + 2.
keys Up Up 1 Space
waitForCell 7 22 "█"
waitFor "unsaved changes"
keys u
waitFor "as saved"
waitForCell 7 22 " "
keys r
waitForCell 7 22 "█"

# Pressed at map row 10, column 5 and dragged one cell to the right.
keys -l "$(mouse 0 7 11)"
keys -l "$(mouse 32 8 11)"
keys -l "$(mouse 3 8 11)"
waitForCell 11 8 "█"
waitForCell 11 7 "█"

keys s
waitFor "saved, checksum"
"$build/garvolk-screen" check "$work/screen.asc" | grep -q ": ok: dump 8,20, 100 s, 2 items" ||
    fail "the saved screen does not check: $("$build/garvolk-screen" check "$work/screen.asc")"
python3 - "$work/screen.asc" <<'PY' || fail "the saved rows"
import sys
rows = open(sys.argv[1], "rb").read().split(b"\r\n")
assert len(rows) == 35 and rows[34] == b"", len(rows)
assert all(len(r) == 40 for r in rows[2:34])
assert rows[2 + 5][20] == 219 and rows[2 + 9][5] == 219 and rows[2 + 9][6] == 219
PY

# The play key: the game on this screen, in the same terminal, and back.
keys p
waitFor "Do you require VGA graphics mode ?"
keys n Enter
waitFor "Binbags carried:"
keys q
waitFor "the game ended with exit status 0; back in the editor"
waitFor "row 10, column 6"
keys u
waitForCell 11 8 " "

# Quitting with a change not saved asks first; Esc stays, n quits unsaved.
keys q
waitFor "Unsaved changes. Save them?"
keys Escape
wait_gone edit "Unsaved changes. Save them?"
waitFor "unsaved changes"
keys q
waitFor "Unsaved changes. Save them?"
keys n
[[ $(status_of editor) == 0 ]] || fail "the editor's exit status is $(status_of editor)"
! screen | grep -qF "Route" || fail "the editor's screen stayed on the terminal"
[[ $(od -An -tx1 "$work/screen.asc") != "$before" ]] || fail "the save was lost"

# In a larger terminal the editor stands in the middle and takes its clicks at
# the cells it is drawn on; a click whose press and release come in one read
# counts, on the map and in the glyph table alike.
tmux_ kill-session -t edit
cp "$work/screen.asc" "$work/wide.asc"
tmux_ new-session -d -s edit -x 100 -y 40 -c "$work" \
    "'$build/garvolk-screen' edit wide.asc; echo \$? >'$work/wide.status'; sleep 60"
waitFor "as saved"
# 80x34 in 100x40: three rows down, ten columns in.
[[ $(cells 4 11) == "┌" && $(cells 37 52) == "┘" ]] || fail "the map's frame is not in the middle"
# Map row 3, column 4 is at terminal row 7, column 16.
keys -l "$(mouse 0 16 7)$(mouse 3 16 7)"
waitForCell 7 16 "█"
waitFor "row 3, column 4"
keys g
waitFor "Any glyph"
# Glyph 65 (A): table row 4, column 1, at terminal row 10, column 58.
keys -l "$(mouse 0 58 10)$(mouse 3 58 10)"
waitFor "Brush      A 65"
keys -l "$(mouse 0 18 7)$(mouse 3 18 7)"
waitForCell 7 18 "A"
# The question beside the whole map, in fewer words.
keys q
waitFor "Unsaved changes. Save? y/n, Esc stays"
keys n
[[ $(status_of wide) == 0 ]] || fail "the wide editor's exit status is $(status_of wide)"


# --- Ways out that lose nothing -------------------------------------------------

# Each run edits a copy of the screen as first signed, in a folder of its own; when the editor
# ends, its pane keeps the exit status and the terminal's modes.
start_run() {
    local run=$1 before=$2
    mkdir "$work/$run"
    cp "$work/original.asc" "$work/$run/screen.asc"
    tmux_ new-session -d -s "$run" -x 80 -y 25 -c "$work/$run" \
        "ulimit -c 0; env $before '$build/garvolk-screen' edit screen.asc 2>'$work/$run.err'; s=\$?; stty -a >'$work/$run.stty'; echo \$s >'$work/$run.status'; sleep 60"
}
# The terminal given back as a shell needs it: canonical input, echo, the
# cursor shown.
terminal_restored() {
    grep -qE '(^| )icanon( |$)' "$work/$1.stty" && grep -qE '(^| )echo( |$)' "$work/$1.stty" &&
        [[ $(tmux_ display-message -p -t "$1" '#{cursor_flag}') == 1 ]]
}

# A TMPDIR that names no folder (none there, a file, an empty name): the play
# key says it cannot make its play folder, and the editor goes on.
printf 'not a folder' >"$work/a-file"
tmpdirs=("/nonexistent" "$work/a-file" "")
for n in 0 1 2; do start_run "tmpdir$n" "TMPDIR='${tmpdirs[$n]}'"; done
# Signals with a change not saved: the editor ends as a signal ends it, with
# the change kept in a rescue copy beside the file; a crash (SEGV, BUS, FPE,
# ILL, ABRT) too, its copy written by the crash's handler before the terminal
# is given back.
signals=(HUP:129 TERM:143 USR1:138 ALRM:142 INT:130 SEGV:139 BUS:135 FPE:136 ILL:132 ABRT:134)
for signal in "${signals[@]}"; do start_run "signal-${signal%%:*}" ""; done

for n in 0 1 2; do
    run=tmpdir$n
    wait_text "$run" "Route" || continue
    tmux_ send-keys -t "$run" p
    wait_text "$run" "cannot play: the play folder cannot be made" || continue
    tmux_ send-keys -t "$run" Up 1 Space
    wait_text "$run" "unsaved changes" || continue
    tmux_ send-keys -t "$run" s
    wait_text "$run" "saved, checksum" || continue
    tmux_ send-keys -t "$run" q
    status=$(status_of "$run")
    [[ $status == 0 ]] ||
        fail "TMPDIR='${tmpdirs[$n]}': the editor ended with status $status: $(cat "$work/$run.err")"
done

for signal in "${signals[@]}"; do
    name=${signal%%:*} want=${signal##*:} run=signal-${signal%%:*}
    wait_text "$run" "Route" || continue
    tmux_ send-keys -t "$run" Up Up 1 Space
    wait_text "$run" "unsaved changes" || continue
    kill -s "$name" "$(game_pid "$run")"
    status=$(status_of "$run")
    [[ $status == "$want" ]] || fail "$name ended the editor with status $status, not $want"
    terminal_restored "$run" || fail "$name left the terminal as the editor had it"
    rescue=$work/$run/screen.asc.rescue
    grep -qxF "garvolk-screen edit: the changes not saved to screen.asc are kept in screen.asc.rescue" \
        "$work/$run.err" || fail "$name: standard error does not say where the changes are: $(cat "$work/$run.err")"
    if [[ -f $rescue ]]; then
        "$build/garvolk-screen" check "$rescue" | grep -q ": ok: dump 8,20, 100 s, 2 items" ||
            fail "$name: the rescue copy does not check: $("$build/garvolk-screen" check "$rescue")"
        python3 - "$rescue" <<'PY' || fail "$name: the rescue copy lacks the change"
import sys
rows = open(sys.argv[1], "rb").read().split(b"\r\n")
assert rows[2 + 5][20] == 219, rows[2 + 5]
PY
    else
        fail "$name: no rescue copy beside the file"
    fi
    cmp -s "$work/original.asc" "$work/$run/screen.asc" || fail "$name: the screen file itself was written"
done

finish "the editor drew, saved, played and quit as asked, and lost nothing when it could not go on"
