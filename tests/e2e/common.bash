# SPDX-License-Identifier: GPL-2.0-or-later
# What the end-to-end and install scripts share: a working folder, the count
# of failed checks, the one way to wait for a state, X servers of their own,
# and a tmux server of the script's own that goes down with it however the
# script ends. Sourced as `source common.bash NAME`; a script with more to
# take down at the end defines on_exit. A script ends with `finish "what
# passed"`, which tells the count of failed checks.
work=$(mktemp -d)
socket=garvolk-$1-$$
here_common=$(dirname "${BASH_SOURCE[0]}")

# --- Checks --------------------------------------------------------------------

# Every failed check is counted and the script goes on to the next; the count
# is kept in a file, so checks made in cases run side by side (subshells)
# count as well.
failures=0
fail() {
    echo "FAIL: $*"
    # One line a failure, whatever it says.
    echo "${*//$'\n'/ }" >>"$work/failed"
    failures=$(wc -l <"$work/failed")
}
failed_checks() { if [[ -f $work/failed ]]; then wc -l <"$work/failed"; else echo 0; fi; }
# A check the rest of the script cannot go on without: it is counted, and the
# script ends with the count so far.
give_up() {
    fail "$*"
    finish
}
# The end of a script: the count of failed checks and status 1, or the line
# that says what passed and status 0.
finish() {
    local count
    count=$(failed_checks)
    finished=1
    if ((count > 0)); then
        echo "$count checks failed"
        exit 1
    fi
    [[ -z ${1-} ]] || echo "$1"
    exit 0
}

# --- Waiting -------------------------------------------------------------------

# How long any wait may take: on a busy two-core machine a game can take tens
# of seconds to draw what an idle one draws at once.
# A script may set its own before it sources this file.
patience=${patience:-${GARVOLK_E2E_PATIENCE:-60}}
# within SECONDS COMMAND...: runs the command again and again until it
# succeeds, for up to the seconds given by the clock; status 1 if it never
# does. Every wait of the scripts is this one, on the state it looks for.
within() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < end)) || return 1
        sleep 0.1
    done
}
eventually() { within "$patience" "$@"; }

# --- Panes of tmux -------------------------------------------------------------

# ALSA's null device as the only sound card, in place of the machine's: the
# game opens its sound and plays it as on a card, and a test run is never
# heard. (ALSA reads the file named in ALSA_CONFIG_PATH instead of its own.)
printf 'pcm.!default { type null }\n' >"$work/silent-card.conf"
silent_card="ALSA_CONFIG_PATH=$work/silent-card.conf"
# The server stays up between sessions: a new session asked for while the
# last one's server is still going down would find it gone.
tmux_conf=$work/tmux.conf
echo 'set -s exit-empty off' >"$tmux_conf"
# The kernel here can leave a pane's process runnable but unrun for minutes
# (the watch says how); the watch keeps the server's processes running. It is
# started with the first tmux command, once, and goes on in the background by
# itself, no child of the script, so a script's own `wait` never waits for
# it, and it ends with the script. What it does goes to its log, the build's
# unless GARVOLK_SCHED_WATCH_LOG names another, which the run's summary reads.
if [[ -n ${GARVOLK_BUILD-} ]]; then
    export GARVOLK_SCHED_WATCH_LOG=${GARVOLK_SCHED_WATCH_LOG:-$GARVOLK_BUILD/scheduler-watch.log}
fi
tmux_() {
    if mkdir "$work/watching" 2>/dev/null; then
        python3 "$here_common/scheduler_watch.py" "$socket" $$
    fi
    tmux -L "$socket" -f "$tmux_conf" "$@"
}

screen_of() { tmux_ capture-pane -p -t "$1"; }
# A pane's text for a failure's report, set off and without its blank end.
print_pane() { screen_of "$1" | awk 'NF { n = NR } { l[NR] = $0 } END { for (i = 1; i <= n; ++i) print "    | " l[i] }'; }
# capture-pane drops the blanks at the end of a row: texts are matched without them.
shows() { screen_of "$1" | grep -qF -- "$2"; }
shows_not() { ! shows "$@"; }

# wait_text SESSION TEXT: waits until the pane shows the text; if it never
# does, the failure is counted, the pane printed, and the status is 1.
wait_text() {
    eventually shows "$1" "$2" && return 0
    fail "never shown: $2"
    print_pane "$1"
    return 1
}
# wait_gone SESSION TEXT: the same until the pane no longer shows it.
wait_gone() {
    eventually shows_not "$1" "$2" && return 0
    fail "never went away: $2"
    print_pane "$1"
    return 1
}

# The process a pane's shell runs (the game, the editor).
game_pid() {
    local shell
    shell=$(tmux_ display-message -p -t "$1" '#{pane_pid}')
    pgrep -P "$shell" | head -n1
}

# Waits for the game of a run to end, which its pane tells by writing
# $work/RUN.status; prints its exit status, or "none".
status_of() {
    if eventually test -s "$work/$1.status"; then cat "$work/$1.status"; else echo none; fi
}

# --- X servers -----------------------------------------------------------------

# xserver NAME [SCREEN]: an X server of the script's own; prints its display
# and its process. The server picks a free display itself and names it once
# it takes connections (-displayfd), so servers side by side never meet on
# one; -noreset: a server left by its last client starts over, and refuses
# whoever connects meanwhile. It goes down with the script.
xserver() {
    local named=$work/xdisplay-$1 pid
    Xvfb -displayfd 3 -screen 0 "${2:-1280x1024x24}" -nolisten tcp -noreset \
        3>"$named" >"$work/xvfb-$1.log" 2>&1 &
    pid=$!
    echo "$pid" >>"$work/xservers"
    if eventually grep -qsx '[0-9][0-9]*' "$named"; then
        echo ":$(cat "$named") $pid"
        return 0
    fi
    echo "FAIL: the X server $1 never named its display: $(cat "$work/xvfb-$1.log")" >&2
    return 1
}

# --- The end -------------------------------------------------------------------

e2e_cleanup() {
    local pid
    if declare -F on_exit >/dev/null; then on_exit; fi
    tmux -L "$socket" kill-server 2>/dev/null || true
    if [[ -f $work/xservers ]]; then
        while read -r pid; do kill "$pid" 2>/dev/null || true; done <"$work/xservers"
    fi
    # A script that stopped short without finish still tells its count.
    if [[ -z ${finished-} && -f $work/failed ]]; then echo "$(failed_checks) checks failed"; fi
    # What the server's panes ran may still be writing its last files (a
    # status, a rescue copy) as it goes down.
    within 10 remove_work || echo "FAIL: $work could not be removed"
}
remove_work() { rm -rf "$work" 2>/dev/null; }
trap e2e_cleanup EXIT
# A run stopped from outside still takes its servers down.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 141' PIPE
trap 'exit 143' TERM
