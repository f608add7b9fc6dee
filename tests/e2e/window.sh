#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The built game in its window on an X server of its own (Xvfb), answered "y"
# in a terminal: the graphics title, the window's icon, the first screen's
# frame and status panel, steps with the arrow keys sent to the window, and Q.
# Then a screen of open floor: a scroll down, the picture kept whole in a
# resized window, and the window's close button ending the program.
set -euo pipefail
export LC_ALL=C.UTF-8

build=${GARVOLK_BUILD:?GARVOLK_BUILD names the build folder}
here=$(cd "$(dirname "$0")" && pwd)
play=$build/play
shots=$here/window_shot.py
[[ -x $play/garvolk.bin ]] || { echo "FAIL: no game at $play/garvolk.bin"; exit 1; }
[[ -f $shots ]] || { echo "FAIL: no $shots"; exit 1; }

# The X server and the tools that look at it come with scripts/bootstrap; a
# machine without them cannot pass this test.
for tool in Xvfb xdpyinfo xwininfo xwd xdotool convert tmux python3; do
    command -v "$tool" >/dev/null ||
        { echo "FAIL: $tool is not installed (scripts/bootstrap installs it)"; exit 1; }
done

frozen=
watcher=
on_exit() {
    # A game stopped for a shot would not take its signal to end.
    if [[ -n $watcher ]]; then kill "$watcher" 2>/dev/null || true; fi
    if [[ -n $frozen ]]; then kill -CONT "$frozen" 2>/dev/null || true; fi
    return 0
}
source "$here/common.bash" window

# The shots of a failed check are kept here as PNGs for a look.
kept=$build/e2e-window
rm -rf "$kept"

# A check the rest cannot go on without: what the game's terminal showed and
# what it said are printed with it.
give_up() {
    fail "$*"
    local run
    for run in $(tmux_ list-sessions -F '#{session_name}' 2>/dev/null); do
        echo "--- the terminal of $run:"
        tmux_ capture-pane -p -t "$run"
        echo "--- what $run wrote to standard error:"
        cat "$work/$run.err" 2>/dev/null
        [[ -s $work/$run.status ]] && echo "--- $run ended with status $(cat "$work/$run.status")"
    done
    finish
}

read -r display _ < <(xserver window) || give_up "no Xvfb display could be started"

# A copy of the play folder for each run, so the real chart is never touched.
folder() {
    mkdir "$work/$1"
    cp -r "$play/." "$work/$1/"
    echo "$work/$1"
}

# SDL and the X, Wayland and D-Bus libraries it loads keep some memory to the
# end of the program, which a sanitized build would report as leaks of the
# game and turn into exit status 1; its other checks stay on.
quiet_leaks="LSAN_OPTIONS=detect_leaks=0"

# Starts the game of a run in a pane that gives it a terminal for the
# question; when it ends, the pane writes its exit status beside the run.
start() {
    local run=$1 dir=$2
    tmux_ new-session -d -s "$run" -x 80 -y 25 \
        "cd '$dir' && DISPLAY=$display $silent_card $quiet_leaks ./garvolk.bin 2>'$work/$run.err'; echo \$? >'$work/$run.status'; sleep 60"
}


# The game's window: its id and where it stands on the X screen.
win=
geometry=
find_window() {
    local info
    info=$(xwininfo -display "$display" -name GARVOLK 2>/dev/null) || return 1
    win=$(sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p' <<<"$info")
    geometry="$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info") \
$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info") \
$(sed -n 's/.*Width: *//p' <<<"$info") $(sed -n 's/.*Height: *//p' <<<"$info")"
}
wait_window() { eventually find_window; }
no_window() { ! xwininfo -display "$display" -name GARVOLK >/dev/null 2>&1; }
window_gone() { eventually no_window; }

# A screenshot of the whole X screen, with the window's geometry at that moment.
shot() {
    find_window || return 1
    xwd -root -display "$display" -silent >"$work/$1.xwd"
    echo "$geometry" >"$work/$1.geometry"
}
# Runs a command of window_shot.py on a shot.
look() {
    local command=$1 name=$2
    shift 2
    # shellcheck disable=SC2046
    python3 "$shots" "$command" "$work/$name.xwd" $(cat "$work/$name.geometry") "$@"
}
keep() {
    mkdir -p "$kept"
    convert "xwd:$work/$1.xwd" "png:$kept/$1.png"
    echo "  the shot is kept in $kept/$1.png"
}
# Checks a shot against lines of window_shot.py checks; a failure counts.
checks() {
    local name=$1 what=$2 lines=$3
    look check "$name" <<<"$lines" || { fail "$what"; keep "$name"; }
}
# A new shot passes the checks.
shot_passes() { shot "$1" && look check "$1" <<<"$2" >/dev/null; }
shot_until() { eventually shot_passes "$1" "$2"; }
# The key names given are typed into the window, as a player would.
# Keys sent to the window; a window gone before they reach it ends the script
# with what the games said.
press() {
    DISPLAY=$display xdotool key --window "$win" "$@" 2>"$work/press.err" ||
        give_up "the keys $* could not be sent to window $win: $(cat "$work/press.err")"
}

# The checks of a dashed bar over x 160..569 with its upper row at y: the
# style FF00 runs on from the lower row to the upper, so the upper row's
# dashes are offset by 6 and the bar's two ends are lit.
dashed() {
    awk -v top="$1" -v what="$2" 'BEGIN {
        for (row = 0; row < 2; ++row) {
            y = top + 1 - row
            for (x = 160; x <= 569; ++x) {
                k = (x - 160) % 16
                lit = row == 0 ? k < 8 || x == 569 : (k >= 6 && k <= 13) || x == 160
                colour = lit ? "FF5555" : "000000"
                if (x > 160 && colour == last) continue
                if (x > 160) print "all", from, y, x - 1, y, last, what
                from = x; last = colour
            }
            print "all", from, y, 569, y, last, what
        }
    }'
}
solid() { echo "all 160 $1 569 $(($1 + 1)) FFFF55 $2"; }
sides="all 160 2 161 295 FFFF55 the left bar
all 568 2 569 295 FFFF55 the right bar
all 162 2 164 295 000000 the left margin
all 565 2 567 295 000000 the right margin
all 162 2 567 4 000000 the top margin
all 162 293 567 295 000000 the bottom margin"

# The rectangle of the cell of view row r, column k.
cell() { echo "$((10 * $2 + 165)) $((18 * $1 - 13)) $((10 * $2 + 174)) $((18 * $1 + 4))"; }
digest_of() {
    local name=$1
    shift
    # shellcheck disable=SC2046
    look digest "$name" $(for c in "$@"; do cell "${c%,*}" "${c#*,}"; done)
}

# The title: the picture at byte 265 of the screen, the credit line in light
# red at row 22, column 30 of the 30-row grid, the waiting line in light grey
# at row 29, column 10, black everywhere else.
title="any 232 336 239 351 FF5555 the credit line's first letter
only 232 336 639 351 000000,FF5555 the credit line's row from column 30
all 0 336 231 351 000000 the credit line's row before column 30
any 72 448 79 463 AAAAAA the waiting line's first letter
any 224 448 231 463 AAAAAA the waiting line's last letter
only 72 448 231 463 000000,AAAAAA the waiting line
all 0 448 71 463 000000 the waiting line's row before column 10
all 232 448 639 463 000000 the waiting line's row after its 20 letters
all 0 0 639 2 000000 above the picture
all 0 3 199 3 000000 the picture's first row before pixel 200
all 0 352 639 447 000000 between the two lines
all 0 464 639 479 000000 below the waiting line"
# The title stays up for a second at most, which a busy machine can spend on
# one screenshot, and comes as soon as the window opens: the watch for it
# starts before the answer, and the game is held stopped while it is looked at.
title_up="any 232 336 239 351 FF5555 the credit line's first letter
any 72 448 79 463 AAAAAA the waiting line's first letter
any 224 448 231 463 AAAAAA the waiting line's last letter"

# --- The first screen of the game as it comes.
dir=$(folder real)
start real "$dir"
wait_text real "Do you require VGA graphics mode ?" || give_up "no question in the terminal"
game=$(pgrep -P "$(tmux_ display-message -p -t real '#{pane_pid}')" | head -n1)
frozen=$game
DISPLAY=$display python3 "$shots" freeze GARVOLK "$game" 60 <<<"$title_up" >"$work/watcher.out" &
watcher=$!
watching() { grep -qs watching "$work/watcher.out"; }
eventually watching || give_up "the watch for the title did not start"
tmux_ send-keys -t real y Enter
wait_window || give_up "no window named GARVOLK came up after the answer y"
echo "the window stands at $geometry (x y width height) on the 1280x1024 screen"

caught=0
wait "$watcher" || caught=$?
watcher=
if ((caught == 0)) && shot title && look check title <<<"$title"; then
    look picture title "$dir/garvolk" 265 336-351 448-463 || { fail "the title picture"; keep title; }
    look scaled title || { fail "the window's picture is not the game's scaled whole"; keep title; }
else
    fail "no title in the window"
    shot title && keep title
fi
kill -CONT "$game"
frozen=

# The window carries the desktop entry's icon, the picture installed beside it.
convert "$build/garvolk.png" rgb:"$work/icon.rgb"
DISPLAY=$display xprop -id "$win" -f _NET_WM_ICON 32c ' = $0+' _NET_WM_ICON >"$work/icon.prop" 2>&1 ||
    fail "the window's icon cannot be read: $(cat "$work/icon.prop")"
python3 - "$work/icon.prop" "$work/icon.rgb" <<'PY' || fail "the window's icon is not the desktop entry's"
import re, sys
numbers = [int(n) for n in re.findall(r"\d+", open(sys.argv[1]).read().split("=", 1)[-1])]
rgb = open(sys.argv[2], "rb").read()
want = [64, 64] + [0xFF000000 | rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2] for i in range(0, len(rgb), 3)]
if numbers[: len(want)] != want:
    print(f"  the icon holds {numbers[:2]} and {len(numbers) - 2} pixels, "
          f"{sum(a != b for a, b in zip(numbers[2:], want[2:]))} of them not the PNG's")
    sys.exit(1)
PY

# Where the player starts on the first screen, a free neighbour to step onto
# and back from, and a cell of the View that shows the player's glyph.
read -r prow pcol key back nrow ncol twin view_top < <(
    python3 - "$dir/screen1.asc" <<'PY'
import sys
rows = open(sys.argv[1], "rb").read().split(b"\r\n")
dump_row, dump_col, _ = (int(float(x)) for x in rows[1].split(b","))
game_map = rows[2:34]
view_top = 0 if dump_row <= 12 else min(16, 4 * ((dump_row - 9) // 4))
blocked = {1, 2, 19, 20, 219, 35, 40, 41, 91, 93, 36, 21, 95, 240, 17, 153, 154, 224}
r = dump_row - view_top
glyph = lambda row, col: game_map[view_top + row - 1][col]
twin = next((f"{tr},{tk}" for tr in range(1, 17) for tk in range(40)
             if (tr, tk) != (r, dump_col) and glyph(tr, tk) == glyph(r, dump_col)), "none")
back = {"Right": "Left", "Left": "Right", "Up": "Down", "Down": "Up"}
for key, dr, dc in (("Left", 0, -1), ("Right", 0, 1), ("Up", -1, 0), ("Down", 1, 0)):
    nr, nc = r + dr, dump_col + dc
    # A step that stays inside the View rows 5..11 never scrolls it.
    if 5 <= nr <= 11 and 0 <= nc <= 39 and glyph(nr, nc) not in blocked:
        print(r, dump_col, key, back[key], nr, nc, twin, view_top)
        break
else:
    print(r, dump_col, "none", "none", 0, 0, twin, view_top)
PY
)
case $view_top in
    0) bars="$(solid 0 the top bar, solid at the top of the map)
$(dashed 296 'the bottom bar, dashed above more map')" ;;
    16) bars="$(dashed 0 'the top bar, dashed below more map')
$(solid 296 the bottom bar, solid at the foot of the map)" ;;
    *) bars="$(dashed 0 'the top bar, dashed')
$(dashed 296 'the bottom bar, dashed')" ;;
esac

# The first screen: the frame for its View, and the status panel's labels in
# cyan on rows 20..23 of the grid, nothing below them.
panel="any 16 320 63 335 00AAAA the label Score:
any 168 320 295 335 00AAAA the label Binbags carried:
any 320 320 431 335 00AAAA the label Screen number:
any 472 320 511 335 00AAAA the label Time:
all 0 368 639 479 000000 below the status panel"
first="$bars
$sides
$panel"
if shot_until first "$first"; then
    echo "the first screen is drawn with its frame and status panel (viewTop $view_top)"
else
    fail "the first screen's frame and status panel"
    look check first <<<"$first" || true
    keep first
fi

# Steps with the arrow keys, sent to the window: the player's picture moves
# to the neighbour's cell, and the cell left shows its own glyph again.
if [[ $key == none ]]; then
    fail "the first screen offers no free step beside the dump point"
else
    read -r player < <(digest_of first "$prow,$pcol")
    [[ $twin != none ]] && read -r ground < <(digest_of first "$twin")
    # A new shot shows the player's picture on one cell and not on another.
    player_moved() {
        local on off
        shot "$1" || return 1
        { read -r on; read -r off; } < <(digest_of "$1" "$2" "$3")
        [[ $on == "$player" && $off != "$player" ]]
    }
    press "$key"
    if eventually player_moved step "$nrow,$ncol" "$prow,$pcol"; then
        [[ $twin == none || $(digest_of step "$prow,$pcol") == "$ground" ]] ||
            { fail "the cell the player left does not show its glyph's picture"; keep step; }
    else
        fail "the player's picture did not move $key from view row $prow, column $pcol"
        keep step
    fi
    press "$back"
    eventually player_moved back "$prow,$pcol" "$nrow,$ncol" ||
        { fail "the player's picture did not move $back back"; keep back; }
fi

# Q ends the game as it is pressed: the window may be gone before a release
# could be sent to it, so only the press is, and the key is let go once the
# game has ended. (Held down, the X server would repeat it into the next
# game's window.)
DISPLAY=$display xdotool keydown --window "$win" q 2>"$work/press.err" ||
    give_up "Q could not be sent to window $win: $(cat "$work/press.err")"
status=$(status_of real)
DISPLAY=$display xdotool keyup q
[[ $status == 0 ]] || fail "Q in the window ended the game with status $status: $(cat "$work/real.err")"
window_gone || fail "the window stayed open after Q"
tmux_ kill-session -t real

# --- A screen of open floor with one bin far below: four steps down scroll
# the View, and the window is resized and then closed.
dir=$(folder open)
rm -f "$dir"/screen*.asc
{
    printf '0\r\n8,20,500\r\n'
    for row in $(seq 32); do
        if ((row == 32)); then printf '\231%39s\r\n' ''; else printf '%40s\r\n' ''; fi
    done
} >"$dir/screen1.asc"
"$build/garvolk-screen" sign "$dir/screen1.asc" >/dev/null
start open "$dir"
wait_text open "Do you require VGA graphics mode ?" || give_up "no question in the terminal"
tmux_ send-keys -t open y Enter
wait_window || give_up "no window came up for the open screen"
open_first="$(solid 0 the top bar)
$(dashed 296 the bottom bar)
$sides
$panel"
shot_until open_first "$open_first" || { fail "the open screen was not drawn"; keep open_first; }
read -r player floor < <(digest_of open_first 8,20 1,0 | paste -sd' ')

# After the scroll the View starts at map row 5: both bars are dashed, the
# player stands on view row 8 of the same column, and no picture of the player
# is left anywhere else.
press Down Down Down Down
scrolled="$(dashed 0 'the top bar, dashed after the scroll')
$(dashed 296 'the bottom bar, dashed after the scroll')
$sides"
if shot_until scrolled "$scrolled"; then
    cells=()
    for r in $(seq 16); do for k in $(seq 0 39); do cells+=("$r,$k"); done; done
    expected=$(for c in "${cells[@]}"; do
        [[ $c == 8,20 ]] && echo "$player" || echo "$floor"
    done)
    # The window shows the scroll's steps as it goes; the last one can come a
    # little after the bars.
    settled() { shot scrolled && [[ $(digest_of scrolled "${cells[@]}") == "$expected" ]]; }
    eventually settled ||
        { fail "after the scroll the cells are not floor with the player on view row 8, column 20"; keep scrolled; }
else
    fail "four steps down did not scroll the View"
    look check scrolled <<<"$scrolled" || true
    keep scrolled
fi

# A window of 1000x800 holds the picture at scale 1, centred between black bars.
DISPLAY=$display xdotool windowsize "$win" 1000 800
resized() { shot resized && [[ $geometry == *" 1000 800" ]] && look check resized <<<"$scrolled" >/dev/null; }
if eventually resized; then
    look scaled resized || { fail "the resized window's picture"; keep resized; }
else
    fail "the window resized to 1000x800 does not show the frame at scale 1"
    keep resized
fi

# The window's close button: the window manager's WM_DELETE_WINDOW message,
# sent here by hand as there is no window manager.
DISPLAY=$display python3 - "$win" <<'PY'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                         ctypes.POINTER(Event)]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
if not d:
    sys.exit("cannot open the display")
e = Event()
e.xclient.type = 33  # ClientMessage
e.xclient.window = int(sys.argv[1], 16)
e.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.xclient.format = 32
e.xclient.l[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(d, e.xclient.window, 0, 0, ctypes.byref(e))
x.XFlush(d)
x.XCloseDisplay(d)
PY
status=$(status_of open)
[[ $status == 0 ]] || fail "closing the window ended the game with status $status: $(cat "$work/open.err")"
window_gone || fail "the window stayed open after its close button"

finish "all window checks passed"
