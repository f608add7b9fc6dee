# SPDX-License-Identifier: GPL-2.0-or-later
# What the end-to-end scripts share: a working folder, a tmux server of the
# script's own that goes down with it however the script ends, the count of
# failed checks, and the exit status of a game that ran in a pane. Sourced as
# `source common.bash NAME`; a script with more to take down at the end
# defines on_exit.
work=$(mktemp -d)
socket=garvolk-$1-$$
# ALSA's null device as the only sound card, in place of the machine's: the
# game opens its sound and plays it as on a card, and a test run is never
# heard. (ALSA reads the file named in ALSA_CONFIG_PATH instead of its own.)
printf 'pcm.!default { type null }\n' >"$work/silent-card.conf"
silent_card="ALSA_CONFIG_PATH=$work/silent-card.conf"
# The server stays up between sessions: a new session asked for while the
# last one's server is still going down would find it gone.
tmux_conf=$work/tmux.conf
echo 'set -s exit-empty off' >"$tmux_conf"
tmux_() { tmux -L "$socket" -f "$tmux_conf" "$@"; }
# The kernel here can leave a pane's process runnable but unrun for minutes
# (the watch says how); the watch keeps the server's processes running. It
# goes on in the background by itself, no child of the script, so a script's
# own `wait` never waits for it, and it ends with the script.
python3 "$(dirname "${BASH_SOURCE[0]}")/scheduler_watch.py" "$socket" $$
e2e_cleanup() {
    if declare -F on_exit >/dev/null; then on_exit; fi
    tmux_ kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap e2e_cleanup EXIT
# A run stopped from outside still takes its servers down.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 141' PIPE
trap 'exit 143' TERM

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

screen_of() { tmux_ capture-pane -p -t "$1"; }

# Runs a check until it holds, for up to $patience seconds by the clock (20
# unless the script says otherwise); false when it never did.
patience=${patience:-20}
eventually() {
    local end=$((SECONDS + patience))
    until "$@"; do
        ((SECONDS < end)) || return 1
        sleep 0.1
    done
}

# Waits up to 30 s until the pane of a session shows the text; if it never
# does, prints the pane and ends the script.
wait_text() {
    for _ in $(seq 300); do
        screen_of "$1" | grep -qF -- "$2" && return 0
        sleep 0.1
    done
    echo "never shown: $2" >&2
    screen_of "$1" >&2
    exit 1
}

# Waits up to 20 s for the game of a run to end; prints its exit status.
status_of() {
    for _ in $(seq 400); do
        [[ -s $work/$1.status ]] && { cat "$work/$1.status"; return 0; }
        sleep 0.05
    done
    echo none
}
