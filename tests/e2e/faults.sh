#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The built game in real terminals (tmux panes) ended by signals and faults:
# INT, TERM, HUP, QUIT, USR1 and PIPE while walking, while a name is typed,
# at the chart that follows the name (which must keep it), two games saving
# one chart (which must keep both entries), during the
# completion tune and during the siren, and the other signals that
# would end it; keys typed ahead of the end; a save past the file-size limit,
# onto a full disk and into a folder the player may not write; the window's X
# server killed under it or its window destroyed; a sound card that never
# answers; a terminal that cannot place the cursor. After each end the exit
# status, the terminal's modes, cursor and colours, and the chart are checked.
# The cases run side by side, each in a tmux session of its own.
set -euo pipefail
export LC_ALL=C.UTF-8

build=${GARVOLK_BUILD:?GARVOLK_BUILD names the build folder}
play=$build/play
screen_tool=$build/garvolk-screen
[[ -x $play/garvolk.bin ]] || { echo "FAIL: no game at $play/garvolk.bin"; exit 1; }
[[ -x $screen_tool ]] || { echo "FAIL: no screen tool at $screen_tool"; exit 1; }
for tool in tmux Xvfb xdpyinfo xwininfo xdotool python3 setpriv; do
    command -v "$tool" >/dev/null ||
        { echo "FAIL: $tool is not installed (scripts/bootstrap installs it)"; exit 1; }
done

mounted=
on_exit() {
    if [[ -n $mounted ]]; then umount -l "$mounted" 2>/dev/null || true; fi
    return 0
}
source "$(dirname "$0")/common.bash" faults
printf 'set -g status off\nset -g default-size 80x25\n' >>"$tmux_conf"
# The player of the permission case must reach the folders.
chmod 711 "$work"

# --- Folders to play in ---------------------------------------------------

# A signed screen of open floor; with "dog" a dog stands right of the dump
# point (row 1, column 0) and a bin far away keeps the screen from being
# cleared at once.
make_screen() {
    python3 - "$1" "$2" <<'PY'
import sys
rows = [bytearray(b" " * 40) for _ in range(32)]
if sys.argv[2] == "dog":
    rows[0][1] = 1
    rows[31][39] = 153
with open(sys.argv[1], "wb") as f:
    f.write(b"0\r\n1,0,100\r\n" + b"".join(bytes(r) + b"\r\n" for r in rows))
PY
    "$screen_tool" sign "$1" >/dev/null
}
make_screen "$work/empty.asc" empty
make_screen "$work/dog.asc" dog
# A chart any completed game beats.
printf '"Ann",30\r\n"Bob",20\r\n"Cy",10\r\n' >"$work/chart.dat"

# The folder of a run: the shipped screens to walk in; one screen of open
# floor (cleared the moment it is drawn: the tune, then the completion
# ending); six of them, whose tunes follow one another for 20 s with no key
# read, so a busy machine still finds the game in a tune; or the dog's screen.
folder() {
    local dir=$1 kind=$2 n
    mkdir -p "$dir"
    case $kind in
    shipped) cp -r "$play/." "$dir/" ;;
    empty) cp "$work/empty.asc" "$dir/screen1.asc" && cp "$work/chart.dat" "$dir/highscr.dat" ;;
    tunes)
        for n in 1 2 3 4 5 6; do cp "$work/empty.asc" "$dir/screen$n.asc"; done
        cp "$work/chart.dat" "$dir/highscr.dat"
        ;;
    dog) cp "$work/dog.asc" "$dir/screen1.asc" && cp "$work/chart.dat" "$dir/highscr.dat" ;;
    esac
    chmod -R a+rX "$dir"
}

# --- One run ----------------------------------------------------------------

# Starts the game of a run in a pane of its own, in folder dir, with the given
# words before it (an environment, another user); $limit, when a caller sets
# it, is a shell command for the game's process alone. Standard error goes to
# a file unless errors says otherwise. When the game ends, the pane keeps its
# exit status, the terminal's modes and whatever was left unread on the
# terminal, then prints a word of its own; the status comes last.
start() {
    local run=$1 dir=$2 before=$3 errors=${4-"2>'$work/$run.err'"}
    tmux_ new-session -d -s "$run" -x 80 -y 25 \
        "cd '$dir' && ulimit -c 0; (${limit-} exec env -u DISPLAY $silent_card LSAN_OPTIONS=detect_leaks=0 $before '$play/garvolk.bin' $errors); echo \$? >'$work/$run.code'; stty -a >'$work/$run.stty'; stty -icanon min 0 time 0; cat >'$work/$run.left'; stty icanon; echo AFTER; mv '$work/$run.code' '$work/$run.status'; sleep 120"
}

wait_shows() {
    eventually shows "$1" "$2" && return 0
    note "never showed: $2"
    print_pane "$1"
    return 1
}

# Bytes typed into a pane and not yet read by anyone.
unread() {
    python3 - "$(tmux_ display-message -p -t "$1" '#{pane_tty}')" <<'PY'
import array, fcntl, os, sys, termios
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
count = array.array("i", [0])
fcntl.ioctl(fd, termios.FIONREAD, count)
print(count[0])
PY
}
typed_ahead() { (($(unread "$1") >= $2)); }
# The bytes a process has read so far, from any file.
bytes_read() { awk '/^rchar:/ { print $2 }' "/proc/$1/io"; }

note() { fail "$run: $*"; }

# After the game of a run ended: its status, a terminal fit for a shell
# (canonical input and echo, the cursor shown, the colours reset), nothing
# typed left for the shell to read, and the chart as it was.
check_end() {
    local run=$1 want=$2 dir=$3 chart=${4-}
    if ! eventually test -s "$work/$run.status"; then
        note "the game never ended"
        return
    fi
    local status
    status=$(cat "$work/$run.status")
    [[ $status == "$want" ]] || note "ended with status $status, not $want: $(cat "$work/$run.err" 2>/dev/null)"
    grep -qE '(^| )icanon( |$)' "$work/$run.stty" && grep -qE '(^| )echo( |$)' "$work/$run.stty" ||
        note "left the terminal without icanon echo: $(grep -oE -- '-?(icanon|echo) ' "$work/$run.stty" | tr -d '\n')"
    [[ $(tmux_ display-message -p -t "$run" '#{cursor_flag}') == 1 ]] || note "left the cursor hidden"
    tmux_ capture-pane -p -e -t "$run" | grep -qx AFTER || note "left colours or attributes set"
    [[ ! -s $work/$run.left ]] || note "left typed text for the shell: $(od -c "$work/$run.left" | head -n2)"
    if [[ -n $chart ]]; then
        cmp -s "$chart" "$dir/highscr.dat" || note "the chart changed: $(od -c "$dir/highscr.dat" | head -n3)"
        [[ ! -e $dir/highscr.tmp ]] || note "a highscr.tmp was left behind"
    fi
}

# --- The stages a signal comes at ---------------------------------------------

# Brings the game of a run to a stage, ready for the signal; the folder kind
# each stage plays in.
declare -A kind_of=([ask]=shipped [walk]=shipped [name]=empty [tune]=tunes [siren]=dog)
reach() {
    local run=$1 stage=$2
    wait_shows "$run" "Do you require VGA graphics mode ?" || return 1
    [[ $stage == ask ]] && return 0
    tmux_ send-keys -t "$run" n Enter
    case $stage in
    walk)
        wait_shows "$run" "Binbags carried:" || return 1
        tmux_ send-keys -t "$run" Left
        ;;
    name)
        wait_shows "$run" "Press any key to continue." || return 1
        tmux_ send-keys -t "$run" Space
        wait_shows "$run" "What is your name?" || return 1
        tmux_ send-keys -t "$run" -l "Half Typed"
        wait_shows "$run" "What is your name? Half Typed" || return 1
        ;;
    tune)
        # The screens hold nothing: from the moment the first is drawn until
        # the completion ending one tune follows another.
        wait_shows "$run" "Binbags carried:" || return 1
        shows_not "$run" "Congratulations" || { note "the tune was over before the signal"; return 1; }
        ;;
    siren)
        wait_shows "$run" "Binbags carried:" || return 1
        tmux_ send-keys -t "$run" Right
        wait_shows "$run" "You have been savaged by a dog" || return 1
        ;;
    esac
}

signal_case() {
    local stage=$1 signal=$2 want=$3
    local run=$stage-$signal dir=$work/$stage-$signal
    folder "$dir" "${kind_of[$stage]}"
    cp "$dir/highscr.dat" "$work/$run.chart"
    start "$run" "$dir" ""
    reach "$run" "$stage" || return 0
    kill -s "$signal" "$(game_pid "$run")"
    check_end "$run" "$want" "$dir" "$work/$run.chart"
}

# A name typed and the chart on screen when the signal comes: the program ends
# all the same, and the chart holds the entry just typed.
chart_case() {
    local signal=$1 want=$2
    local run=chart-$signal dir=$work/chart-$signal
    folder "$dir" empty
    start "$run" "$dir" ""
    reach "$run" name || return 0
    tmux_ send-keys -t "$run" Enter
    wait_shows "$run" "HIGH SCORE CHART" || return 0
    kill -s "$signal" "$(game_pid "$run")"
    check_end "$run" "$want" "$dir"
    head -c 12 "$dir/highscr.dat" | cmp -s - <(printf '"Half Typed"') &&
        tail -n +2 "$dir/highscr.dat" | cmp -s - <(printf '"Ann",30\r\n"Bob",20\r\n') ||
        note "the chart lacks the entry typed: $(od -c "$dir/highscr.dat" | head -n3)"
}

# Two games on one chart, both at the name question before either enters its
# name: each loaded the chart before the other stored anything, and both
# entries must be in it afterwards, the one stored first above, "Ann" below.
two_games_one_chart() {
    local dir=$work/two run
    folder "$dir" empty
    for run in two-a two-b; do start "$run" "$dir" ""; done
    for run in two-a two-b; do
        wait_shows "$run" "Do you require VGA graphics mode ?" || return 0
        tmux_ send-keys -t "$run" n Enter
    done
    for run in two-a two-b; do
        wait_shows "$run" "Press any key to continue." || return 0
        tmux_ send-keys -t "$run" Space
        wait_shows "$run" "What is your name?" || return 0
    done
    tmux_ send-keys -t two-a AAAA Enter
    tmux_ send-keys -t two-b BBBB Enter
    for run in two-a two-b; do
        wait_shows "$run" "HIGH SCORE CHART" || return 0
        tmux_ send-keys -t "$run" Space
        wait_shows "$run" "Do you wish to play again?" || return 0
        tmux_ send-keys -t "$run" n Enter
        check_end "$run" 0 "$dir"
    done
    run=two
    grep -qa '^"AAAA",' "$dir/highscr.dat" && grep -qa '^"BBBB",' "$dir/highscr.dat" &&
        tail -n 1 "$dir/highscr.dat" | cmp -s - <(printf '"Ann",30\r\n') ||
        note "the chart lost an entry: $(od -c "$dir/highscr.dat" | head -n3)"
}

# --- Faults -------------------------------------------------------------------

# Keys typed after the last one the game reads never reach the shell: after Q,
# and during the tune, which reads no keys, before a TERM.
ahead_after_q() {
    local run=ahead-q dir=$work/ahead-q
    folder "$dir" shipped
    start "$run" "$dir" ""
    reach "$run" walk || return 0
    tmux_ send-keys -t "$run" "qecho LEAKED" Enter
    check_end "$run" 0 "$dir"
}
ahead_in_tune() {
    local run=ahead-tune dir=$work/ahead-tune
    folder "$dir" tunes
    start "$run" "$dir" ""
    reach "$run" tune || return 0
    local pid read_before
    pid=$(game_pid "$run")
    read_before=$(bytes_read "$pid")
    tmux_ send-keys -t "$run" "echo LEAKED" Enter
    # The text waits in the terminal, or the game has taken it in to keep for
    # later; either way it has left tmux before the signal comes.
    taken() { typed_ahead "$run" 12 || (($(bytes_read "$pid") - read_before >= 12)); }
    eventually taken || { note "the typed text never reached the terminal"; return 0; }
    kill -TERM "$pid"
    check_end "$run" 143 "$dir"
}

# Ten thousand characters pasted at the name question: the keys wait as in a
# PC's keyboard buffer, so the entry takes those that found room and the rest
# are dropped with no queue of bells; Enter typed after the paste is taken at
# once and the chart holds the name, within 255.
paste_at_name() {
    local run=paste dir=$work/paste pid read_before
    folder "$dir" empty
    start "$run" "$dir" ""
    reach "$run" name || return 0
    pid=$(game_pid "$run")
    read_before=$(bytes_read "$pid")
    tmux_ send-keys -t "$run" -l "$(printf '%*s' 10000 '' | tr ' ' x)"
    pasted() { (($(bytes_read "$pid") - read_before >= 10000)); }
    eventually pasted || { note "the game never read the paste"; return 0; }
    tmux_ send-keys -t "$run" Enter
    wait_shows "$run" "HIGH SCORE CHART" || return 0
    tmux_ send-keys -t "$run" Space
    wait_shows "$run" "Do you wish to play again?" || return 0
    tmux_ send-keys -t "$run" n Enter
    check_end "$run" 0 "$dir"
    head -n1 "$dir/highscr.dat" | grep -qE '^"Half Typedx{15,245}",' &&
        tail -n +2 "$dir/highscr.dat" | cmp -s - <(printf '"Ann",30\r\n"Bob",20\r\n') ||
        note "the chart holds: $(head -c 80 "$dir/highscr.dat" | od -c | head -n2)"
}

# A name typed and the chart shown, then the save fails: the numbered error,
# status 1, the old chart byte for byte and no new one half-written.
# The report is read from the file of standard error, or from the terminal
# when the game writes it there.
failed_save() {
    local run=$1 dir=$2 before=$3 number=$4 errors=${5-file}
    if [[ $errors == file ]]; then start "$run" "$dir" "$before"; else start "$run" "$dir" "$before" ""; fi
    reach "$run" name || return 0
    tmux_ send-keys -t "$run" Enter
    wait_shows "$run" "HIGH SCORE CHART" || return 0
    tmux_ send-keys -t "$run" Space
    check_end "$run" 1 "$dir" "$work/$run.chart"
    if [[ $errors == file ]]; then
        grep -q "^garvolk: error $number: " "$work/$run.err" ||
            note "the failed save said: $(cat "$work/$run.err")"
    else
        tmux_ capture-pane -p -t "$run" | grep -q "^garvolk: error $number: " ||
            note "the failed save said: $(tmux_ capture-pane -p -t "$run" | grep garvolk:)"
    fi
}
# Past the file-size limit, which is the game's alone: the pane's shell still
# writes its files. A file of standard error would be past the limit too, so
# the report is read on the terminal.
save_past_limit() {
    local run=limit dir=$work/limit limit="ulimit -f 0;"
    folder "$dir" empty
    cp "$dir/highscr.dat" "$work/$run.chart"
    failed_save "$run" "$dir" "" 61 terminal
}
# On a small disk of its own, filled up once the folder is in place; the
# disk is mounted before the cases start, so the script takes it down at the
# end.
full_disk=$work/full
prepare_full_disk() {
    mkdir "$full_disk"
    if ! mount -t tmpfs -o size=256k tmpfs "$full_disk" 2>"$work/mount.err"; then
        echo "SKIP: full disk: no tmpfs could be mounted ($(cat "$work/mount.err"))"
        return 1
    fi
    mounted=$full_disk
    folder "$full_disk" empty
    head -c 1M /dev/zero >"$full_disk/filler" 2>/dev/null || true
}
save_on_full_disk() {
    local run=full dir=$full_disk
    cp "$dir/highscr.dat" "$work/$run.chart"
    failed_save "$run" "$dir" "" 61
}
save_in_read_only_folder() {
    local run=readonly dir=$work/readonly
    if ((EUID != 0)); then
        echo "SKIP: read-only folder: only root can run the game as another player"
        return 0
    fi
    folder "$dir" empty
    cp "$dir/highscr.dat" "$work/$run.chart"
    chmod 555 "$dir"
    failed_save "$run" "$dir" "setpriv --reuid=65534 --regid=65534 --clear-groups --" 70
}

has_window() { xwininfo -display "$1" -name GARVOLK >/dev/null 2>&1; }
# What the game of a run is doing, for a case that waited in vain: each of
# its threads' state and where in the kernel it waits, what it wrote on
# standard error, and the windows the display holds.
game_state() {
    local run=$1 display=${2-} pid task
    pid=$(game_pid "$run")
    if [[ -n $pid && -d /proc/$pid ]]; then
        for task in /proc/"$pid"/task/*; do
            printf ' [thread %s: %s, waiting in %s]' "${task##*/}" \
                "$(awk '{print $3}' "$task/stat" 2>/dev/null)" "$(cat "$task/wchan" 2>/dev/null)"
        done
    else
        printf ' [no game running]'
    fi
    printf ' [standard error: %s]' "$(tr '\n' ' ' <"$work/$run.err" 2>/dev/null)"
    if [[ -n $display ]]; then
        printf ' [windows on %s: %s]' "$display" \
            "$(xwininfo -display "$display" -root -tree 2>&1 | grep -o '"[^"]*"' | tr '\n' ' ')"
    fi
}

# The window's X server killed under it: status 1, a message that says so on
# the terminal given back.
window_killed() {
    local run=window dir=$work/window display=$1 server=$2
    folder "$dir" shipped
    start "$run" "$dir" "DISPLAY=$display" ""
    reach "$run" ask || return 0
    tmux_ send-keys -t "$run" y Enter
    eventually has_window "$display" || { note "no window opened:$(game_state "$run" "$display")"; return 0; }
    kill "$server"
    check_end "$run" 1 "$dir"
    shows "$run" "garvolk: the window's display $display went away" || {
        note "no word of the lost display on the terminal"
        print_pane "$run"
    }
}

# The window destroyed by another client: status 1 and the game's own word of
# it on the terminal given back, never Xlib's raw report.
window_closed() {
    local run=window-closed dir=$work/window-closed display=$1
    folder "$dir" shipped
    start "$run" "$dir" "DISPLAY=$display" ""
    reach "$run" ask || return 0
    tmux_ send-keys -t "$run" y Enter
    eventually has_window "$display" || { note "no window opened:$(game_state "$run" "$display")"; return 0; }
    DISPLAY=$display xdotool windowclose "$(xwininfo -display "$display" -name GARVOLK | awk '/Window id:/ { print $4 }')"
    check_end "$run" 1 "$dir"
    shows "$run" "garvolk: the window on display $display was closed by another program" &&
        shows_not "$run" "BadDrawable" && shows_not "$run" "X Error" || {
        note "no word of the closed window on the terminal, or Xlib's own"
        print_pane "$run"
    }
}

# A terminal that cannot place the cursor is no terminal: the window is the
# display from the start, and without one the game says so and ends with 2.
dumb_alone() {
    local run=dumb-alone dir=$work/dumb-alone
    folder "$dir" shipped
    start "$run" "$dir" "TERM=dumb"
    check_end "$run" 2 "$dir"
    [[ $(cat "$work/$run.err") == *"garvolk: a terminal that cannot place the cursor (TERM=dumb) and no display to play on" ]] ||
        note "the refusal said: $(cat "$work/$run.err")"
}
dumb_window() {
    local run=dumb-window dir=$work/dumb-window display=$1
    folder "$dir" shipped
    start "$run" "$dir" "TERM=dumb DISPLAY=$display"
    eventually has_window "$display" || { note "no window opened:$(game_state "$run" "$display")"; return 0; }
    shows_not "$run" "Do you require VGA graphics mode ?" || note "the question was asked in the dumb terminal"
    kill -TERM "$(game_pid "$run")"
    check_end "$run" 143 "$dir"
}

# A sound card over a pipe no one reads, whose opening blocks, and one over a
# pipe held open and never read, whose writes block once the pipe is full:
# the game plays on in silence, a signal ends it as ever, with the terminal
# given back, and Q ends it at once.
for card in blocked held; do
    mkfifo "$work/$card.fifo"
    printf 'pcm.!default { type file slave.pcm { type null } file "%s" format "raw" }\n' \
        "$work/$card.fifo" >"$work/$card-card.conf"
done
exec {held_card}<>"$work/held.fifo"
hung_card_case() {
    local card=$1 stage=$2 signal=$3 want=$4
    local run=card-$card-$stage-$signal dir=$work/card-$card-$stage-$signal
    folder "$dir" "${kind_of[$stage]}"
    start "$run" "$dir" "ALSA_CONFIG_PATH=$work/$card-card.conf"
    reach "$run" "$stage" || return 0
    if [[ $signal == Q ]]; then
        tmux_ send-keys -t "$run" q
    else
        kill -s "$signal" "$(game_pid "$run")"
    fi
    check_end "$run" "$want" "$dir"
}

# --- All cases, side by side ----------------------------------------------------

began=$SECONDS
read -r display1 server1 < <(xserver killed 1024x768x24) || give_up "no Xvfb display could be started"
read -r display2 _ < <(xserver dumb 1024x768x24) || give_up "no Xvfb display could be started"
# The window destroyed is found by its name: no other game's window may be there.
read -r display3 _ < <(xserver closed 1024x768x24) || give_up "no Xvfb display could be started"

# At most this many games at a time, so the panes' polls stay cheap on a
# small machine.
parallel=12
side_by_side() {
    while (($(jobs -rp | wc -l) >= parallel)); do wait -n || true; done
    { "$@" || fail "$*: the case stopped short"; } &
}

for signal in INT:130 TERM:143 HUP:129 QUIT:131 USR1:138 PIPE:141; do
    for stage in walk name tune siren; do
        side_by_side signal_case "$stage" "${signal%%:*}" "${signal##*:}"
    done
done
for signal in INT:130 TERM:143 HUP:129 USR1:138 PIPE:141; do
    side_by_side chart_case "${signal%%:*}" "${signal##*:}"
done
for signal in USR2:140 ALRM:142 VTALRM:154 PROF:155 XCPU:152 RTMIN:162; do
    side_by_side signal_case ask "${signal%%:*}" "${signal##*:}"
done
side_by_side ahead_after_q
side_by_side paste_at_name
side_by_side two_games_one_chart
side_by_side ahead_in_tune
side_by_side save_past_limit
if prepare_full_disk; then side_by_side save_on_full_disk; fi
side_by_side save_in_read_only_folder
side_by_side window_killed "$display1" "$server1"
side_by_side dumb_alone
for signal in INT:130 TERM:143 HUP:129 Q:0; do
    side_by_side hung_card_case blocked walk "${signal%%:*}" "${signal##*:}"
    # The tunes read no keys: only a signal ends them.
    [[ $signal == Q:0 ]] || side_by_side hung_card_case held tune "${signal%%:*}" "${signal##*:}"
done
side_by_side dumb_window "$display2"
side_by_side window_closed "$display3"
wait

cases=$(ls "$work"/*.status 2>/dev/null | wc -l)
echo "$cases cases in $((SECONDS - began)) s"
finish "every signal and fault left the terminal and the chart as they should be"
