#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The built game in a real terminal (a tmux pane): the start-up question, the
# text title, the refusal of a small terminal and the ways out by signal. What
# a waiting game costs is measured by the benchmark.
set -euo pipefail
export LC_ALL=C.UTF-8

build=${GARVOLK_BUILD:?GARVOLK_BUILD names the build folder}
source_dir=${GARVOLK_SOURCE:-$(cd "$(dirname "$0")/../.." && pwd)}
play=$build/play
# The name the play folder gives the game.
name=$(grep -o 'TARGET_FILE:garvolk> *\${PLAY_DIR}/[^ )]*' "$source_dir/cmake/PlayFolder.cmake" |
    sed 's|.*/||')
[[ -x $play/$name ]] || { echo "no game at $play/$name"; exit 1; }

source "$(dirname "$0")/common.bash" e2e
printf 'set -g status off\nset -g default-size 80x25\n' >>"$tmux_conf"

# Starts the game (no core files) in a pane of cols x lines, after the shell
# commands in before when given. When it ends, the shell of the pane writes its
# exit status and the terminal's modes next to the run's name.
start() {
    local run=$1 cols=$2 lines=$3 before=${4:-}
    tmux_ new-session -d -s "$run" -x "$cols" -y "$lines" \
        "ulimit -c 0; $before cd '$play' && ./'$name' 2>'$work/$run.err'; s=\$?; stty -a >'$work/$run.stty'; echo \$s >'$work/$run.status'; sleep 30"
}

# Waits for text to appear at row, col (both from 1) of a pane.
text_at() {
    local line
    line=$(screen_of "$1" | sed -n "${2}p")
    [[ ${line:$(($3 - 1)):${#4}} == "$4" ]]
}
wait_for() {
    eventually text_at "$@" && return 0
    echo "--- screen of $1:"
    screen_of "$1"
    return 1
}

# The terminal is back in the modes a shell needs.
sane() { grep -qE '(^| )icanon( |$)' "$work/$1.stty" && grep -qE '(^| )echo( |$)' "$work/$1.stty"; }

# Whether the pane shows its cursor, and where: "1 row col" or "0".
cursor_of() {
    tmux_ display-message -p -t "$1" '#{?cursor_flag,1 #{e|+:#{cursor_y},1} #{e|+:#{cursor_x},1},0}'
}

# The question, the text title, a quiet wait.
question="Do you require VGA graphics mode ?"
start title 80 25
if wait_for title 1 1 "$question"; then
    # The line editor shows where the player types.
    [[ $(cursor_of title) == "1 1 35" ]] || fail "the cursor during the question: $(cursor_of title)"

    # A terminal that shrinks while playing shows why the game stopped drawing;
    # grown back, the whole screen returns.
    tmux_ resize-window -t title -x 70 -y 20
    wait_for title 1 1 "garvolk: the game needs a terminal of at least 80x25" ||
        fail "no message in a terminal shrunk to 70x20"
    tmux_ resize-window -t title -x 80 -y 25
    wait_for title 1 1 "$question" || fail "the question did not return at 80x25"

    tmux_ send-keys -t title n Enter
    answered=$(date +%s%N)
    wait_for title 10 20 "G  A  R  V  O  L  K" || fail "no title at row 10, column 20"
    echo "the title came $((($(date +%s%N) - answered) / 1000000)) ms after the answer"
    credit=$(screen_of title | sed -n 12p)
    [[ ${credit:0:17} =~ ^\ *$ && ${credit:17:1} != " " ]] ||
        fail "no credit line from row 12, column 18: '$credit'"
    wait_for title 20 10 "PLEASE WAIT A MOMENT" || fail "no PLEASE WAIT A MOMENT at row 20, column 10"
    [[ $(cursor_of title) == 0 ]] || fail "a cursor shows on the title: $(cursor_of title)"
else
    fail "no question at the top left"
fi
tmux_ kill-session -t title

# In a larger terminal the 80x25 screen stands in the middle, and stays there
# when the terminal is resized; the cursor stands on the screen's cell.
start large 100 31
if wait_for large 4 11 "$question"; then
    [[ $(cursor_of large) == "1 4 45" ]] || fail "the cursor in a 100x31 terminal: $(cursor_of large)"
    tmux_ resize-window -t large -x 120 -y 27
    wait_for large 2 21 "$question" || fail "the question not in the middle of 120x27"
    [[ $(screen_of large | sed -n 4p) =~ ^\ *$ ]] || fail "the screen at its old place stayed"
    tmux_ send-keys -t large n Enter
    wait_for large 11 40 "G  A  R  V  O  L  K" || fail "no title in the middle of 120x27"
else
    fail "no question in the middle of a 100x31 terminal"
fi
tmux_ kill-session -t large

# A terminal that reports no size (0x0) is measured: here it answers 80x25.
start unsized 80 25 "stty rows 0 cols 0;"
if wait_for unsized 1 1 "$question"; then
    [[ $(cursor_of unsized) == "1 1 35" ]] || fail "the cursor in an unsized terminal: $(cursor_of unsized)"
else
    fail "no question in a terminal that reports no size"
fi
tmux_ kill-session -t unsized

# A VT100's entry pads its strings ($<5>); the padding never reaches the screen.
start vt100 80 25 "TERM=vt100;"
if wait_for vt100 1 1 "$question"; then
    tmux_ send-keys -t vt100 n Enter
    wait_for vt100 10 20 "G  A  R  V  O  L  K" || fail "no title on a VT100"
    ! screen_of vt100 | grep -qF '$<' || fail "padding on a VT100's screen: $(screen_of vt100 | grep -F '$<' | head -n1)"
else
    fail "no question on a VT100"
fi
tmux_ kill-session -t vt100

# With no file left to open, the game says so, not that the terminal cannot
# place the cursor. A sanitized build's runtime holds files of its own, so
# there five are not the game's to count.
if [[ ${GARVOLK_SANITIZED:-OFF} == ON ]]; then
    echo "the five files case is left to the plain build: the sanitizers hold files of their own"
else
    start files 80 25 "ulimit -n 5;"
    status=$(status_of files)
    [[ $status == 2 ]] || fail "with five files the game ended with status $status, not 2"
    grep -q "cannot be read (TERM=.*): too many open files" "$work/files.err" ||
        fail "with five files the game said: $(cat "$work/files.err")"
    tmux_ kill-session -t files
fi

# A flood of typed keys during play costs the game no memory, and Q acts at
# once after it: the keys wait as in a PC's keyboard buffer, the rest dropped.
flood=$work/flood
head -c $((4 << 20)) /dev/zero | tr '\0' y >"$flood"
memory_of() { awk "/^$2:/ { print \$2 }" "/proc/$1/status"; }
bytes_read() { awk '/^rchar:/ { print $2 }' "/proc/$1/io"; }
read_at_least() { (($(bytes_read "$1") >= $2)); }
start flood 80 25
if wait_for flood 1 1 "$question"; then
    tmux_ send-keys -t flood n Enter
    wait_for flood 21 22 "Binbags carried:" || fail "no playfield before the flood"
    pid=$(game_pid flood)
    before=$(memory_of "$pid" VmRSS) read_before=$(bytes_read "$pid")
    tmux_ load-buffer -b flood "$flood"
    pasted=$(date +%s%N)
    tmux_ paste-buffer -b flood -d -t flood
    eventually read_at_least "$pid" $((read_before + (4 << 20))) ||
        fail "the game read $(($(bytes_read "$pid") - read_before)) bytes of the flood"
    echo "the game read the flood in $((($(date +%s%N) - pasted) / 1000000)) ms"
    peak=$(memory_of "$pid" VmHWM)
    ((peak - before < 8192)) || fail "the flood took the game from $before kB to $peak kB"
    flooded=$(date +%s%N)
    tmux_ send-keys -t flood q
    status=$(status_of flood)
    [[ $status == 0 ]] || fail "Q after the flood ended the game with status $status"
    echo "Q ended the game $((($(date +%s%N) - flooded) / 1000000)) ms after the flood"
else
    fail "no question before the flood"
fi
tmux_ kill-session -t flood

# A terminal too small is refused before anything is drawn.
start small 70 20
status=$(status_of small)
[[ $status == 2 ]] || fail "a 70x20 terminal ended with status $status, not 2"
expected="garvolk: the game needs a terminal of at least 80×25 (this one is 70×20)"
[[ $(cat "$work/small.err") == "$expected" ]] || fail "the refusal said: $(cat "$work/small.err")"
tmux_ kill-session -t small

# With no terminal and no display there is nothing to play on.
status=0
(cd "$play" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ./"$name" </dev/null >/dev/null 2>"$work/alone.err") ||
    status=$?
[[ $status == 2 ]] || fail "with no terminal and no display the game ended with status $status, not 2"
[[ $(tail -n1 "$work/alone.err") == "garvolk: no terminal and no display to play on" ]] ||
    fail "with no terminal and no display the game said: $(cat "$work/alone.err")"

# Ctrl-C, TERM and HUP end the game and give the terminal back; so does a
# crash, which then takes its course.
for ending in C-c:130 TERM:143 HUP:129 SEGV:139 ABRT:134; do
    how=${ending%%:*} want=${ending##*:} run=end$want
    start "$run" 80 25
    wait_for "$run" 1 1 "$question" || { fail "no question before $how"; continue; }
    if [[ $how == C-c ]]; then
        tmux_ send-keys -t "$run" C-c
    else
        kill -"$how" "$(game_pid "$run")"
    fi
    status=$(status_of "$run")
    [[ $status == "$want" ]] || fail "$how ended the game with status $status, not $want"
    sane "$run" || fail "$how left the terminal without icanon echo"
    tmux_ kill-session -t "$run"
done

finish "all terminal checks passed"
