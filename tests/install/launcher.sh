#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The player's command, installed into a new prefix and started from an
# unrelated folder: it fills the player's data folder, keeps what the player
# and the game changed across a newer install, plays a screen author's folder
# with --here, and answers --help and --version as GNU programs do, failing
# when its output cannot be written. The game
# program is the real one for one run, then a stand-in that writes down the
# folder it was started in and ends with the status it is given.
set -euo pipefail

build=${GARVOLK_BUILD:?GARVOLK_BUILD names the build folder}
bin_dir=${GARVOLK_BIN_DIR:-bin}
game_dir=${GARVOLK_GAME_DIR:-lib/garvolk}
data_dir=${GARVOLK_DATA_DIR:-share/garvolk}

source "$(dirname "$0")/../e2e/common.bash" launcher
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
garvolk=$prefix/$bin_dir/garvolk
data=$prefix/$data_dir

same() { cmp -s "$1" "$2"; }

mkdir "$work/elsewhere" "$work/home"
cd "$work/elsewhere"
export HOME=$work/home XDG_DATA_HOME=$work/xdg
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER

# The installed game itself, reached through the launcher: with no terminal
# and no display it cannot start, and says so, in the one line it writes. (A sanitized build would count what SDL keeps to the
# end as the game's leaks.)
status=0
LSAN_OPTIONS=detect_leaks=0 "$garvolk" </dev/null >"$work/out" 2>"$work/err" || status=$?
[[ $status == 2 ]] || fail "the installed game without terminal or display ended with $status"
[[ $(cat "$work/err") == "garvolk: no terminal and no display to play on" ]] ||
    fail "the installed game did not say why it cannot start: $(cat "$work/err")"

# A recording, made as the screen tool's demo of a shipped screen, replayed and
# checked by the installed command from the folder it is in, by a relative name.
"$prefix/$bin_dir/garvolk-screen" solve "$data/screen1.asc" --record demo.rec >/dev/null ||
    fail "the installed screen tool made no demo"
status=0
"$garvolk" --replay demo.rec --check >"$work/out" 2>"$work/err" || status=$?
[[ $status == 0 ]] || fail "--replay --check of a demo ended with $status: $(cat "$work/err")"
grep -q "^$work/elsewhere/demo.rec: game 1 (text display): 1 screen cleared, score so far [0-9]*; still in play" "$work/out" &&
    grep -qF "$work/elsewhere/demo.rec: then the recording was stopped while the game went on" "$work/out" ||
    fail "--replay --check did not tell the outcome: $(cat "$work/out")"
# The installed chart's check finds its verifier among the game's programs:
# a demo is no run.
status=0
"$prefix/$bin_dir/garvolk-chart" check demo.rec >"$work/out" 2>"$work/err" || status=$?
[[ $status == 1 ]] && grep -qF '"error": "The recording was refused: it is a demo, stopped before its game ended."' "$work/out" ||
    fail "the installed garvolk-chart check of a demo: $status, $(cat "$work/out" "$work/err")"
status=0
"$garvolk" --replay missing.rec --check >"$work/out" 2>"$work/err" || status=$?
[[ $status == 2 ]] && grep -q "^garvolk: $work/elsewhere/missing.rec: it cannot be read" "$work/err" ||
    fail "a recording that is not there: $status, $(cat "$work/err")"
rm demo.rec

# From here on the stand-in plays.
game=$prefix/$game_dir/garvolk
cat >"$game" <<'EOF'
#!/bin/sh
pwd >"$STAND_IN_LOG"
exit "${STAND_IN_STATUS:-0}"
EOF
chmod +x "$game"
export STAND_IN_LOG=$work/played

play() {  # play EXPECTED-STATUS [OPTION...]: runs the launcher, keeps its stderr
    local expected=$1 status=0
    shift
    rm -f "$work/played"
    "$garvolk" "$@" >"$work/out" 2>"$work/err" || status=$?
    [[ $status == "$expected" ]] || fail "garvolk $* ended with $status, not $expected: $(cat "$work/err")"
}
played_in() { [[ -f $work/played && $(cat "$work/played") == "$1" ]]; }

folder=$XDG_DATA_HOME/garvolk

# The first run fills the data folder with every file of the install.
STAND_IN_STATUS=3 play 3
played_in "$folder" || fail "the first run did not play in $folder"
[[ -s $work/err ]] && fail "a quiet first run wrote on standard error: $(cat "$work/err")"
for file in "$data"/*; do
    same "$file" "$folder/${file##*/}" || fail "the first run did not copy ${file##*/}"
done
[[ -f $folder/.garvolk-manifest ]] || fail "the first run wrote no manifest"
[[ -z $(ls -A "$work/elsewhere") ]] || fail "the folder it was started in was written to"

# The player plays: the game writes a chart, the player edits a screen, adds
# one of their own and loses a file; one screen becomes a link elsewhere.
printf '"Tess",120\r\n"",0\r\n"",0\r\n' >"$folder/highscr.dat"
printf 'edited\r\n' >>"$folder/screen2.asc"
printf 'my own\r\n' >"$folder/screen11.asc"
rm "$folder/sprite.grf"
printf 'outside\n' >"$work/outside"
ln -sf "$work/outside" "$folder/screen4.asc"
cp "$folder/highscr.dat" "$work/chart" && cp "$folder/screen2.asc" "$work/screen2"

# A newer install: every screen changes, the chart too, and screen10 is gone.
for file in "$data"/screen*.asc "$data/highscr.dat"; do printf 'newer\r\n' >>"$file"; done
rm "$data/screen10.asc"
play 0 --verbose
played_in "$folder" || fail "the second run did not play in $folder"
same "$data/screen1.asc" "$folder/screen1.asc" || fail "an unchanged copy was not brought up to date"
same "$work/screen2" "$folder/screen2.asc" || fail "the player's edited screen was touched"
same "$work/chart" "$folder/highscr.dat" || fail "the chart the game wrote was touched"
[[ $(cat "$folder/screen11.asc") == $'my own\r' ]] || fail "the player's own screen was touched"
same "$data/sprite.grf" "$folder/sprite.grf" || fail "a lost file was not copied again"
[[ -L $folder/screen4.asc && $(cat "$work/outside") == outside ]] ||
    fail "a link in the data folder was replaced or written through"
[[ -e $folder/screen10.asc ]] && fail "an unchanged copy the install no longer has was kept"
grep -q "^garvolk: playing in $folder\$" "$work/err" || fail "--verbose did not name the folder"
grep -q "^garvolk: brought in the install's newer screen1.asc\$" "$work/err" ||
    fail "--verbose did not report the newer screen"

# Once changed, a file stays the player's through every later install.
printf 'newest\r\n' >>"$data/screen2.asc"
play 0
same "$work/screen2" "$folder/screen2.asc" || fail "an edited screen was replaced by a later install"

# The data folder follows the XDG rules: a relative XDG_DATA_HOME is ignored.
XDG_DATA_HOME=relative play 0
played_in "$HOME/.local/share/garvolk" || fail "without a usable XDG_DATA_HOME it did not play in ~/.local/share/garvolk"
[[ -e $work/elsewhere/relative ]] && fail "a relative XDG_DATA_HOME was used"

# --here plays the current folder, copying in only what it lacks; a link
# standing for a file, even a dangling one, counts as the file.
mkdir "$work/author"
cd "$work/author"
printf 'my screen\r\n' >screen1.asc
printf 'my sprites' >sprite.grf
ln -s "$work/nowhere" highscr.dat
play 0 --here
played_in "$work/author" || fail "--here did not play the current folder"
same "$data/garvolk" garvolk || fail "--here did not copy in the title picture"
[[ $(cat sprite.grf) == "my sprites" ]] || fail "--here replaced the author's sprite sheet"
[[ -L highscr.dat && ! -e $work/nowhere ]] || fail "--here wrote through a link"
[[ -e .garvolk-manifest || -e screen2.asc ]] && fail "--here copied more than it lacked"

mkdir "$work/empty"
cd "$work/empty"
play 2 --here
grep -q "no screen1.asc" "$work/err" || fail "--here in a folder without screens did not say why"
[[ -z $(ls -A .) ]] || fail "--here in a folder without screens copied files in"

# GNU conventions for the options.
play 0 --version
[[ $(head -1 "$work/out") =~ ^garvolk\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version: $(head -1 "$work/out")"
grep -q "GNU GPL version 2 or later" "$work/out" || fail "--version names no licence"
play 0 --help
[[ $(head -1 "$work/out") == "Usage: garvolk [OPTION]..." ]] || fail "--help: $(head -1 "$work/out")"
[[ -f $work/played ]] && fail "--help or --version started the game"
for wrong in "--bogus:unrecognized option '--bogus'" "-x:invalid option -- 'x'" "extra:extra operand 'extra'" \
    $'--\e[2J:unrecognized option \'--\\x1b[2J\''; do
    play 2 "${wrong%%:*}"
    [[ $(head -1 "$work/err") == "garvolk: ${wrong#*:}" &&
        $(sed -n 2p "$work/err") == "Try 'garvolk --help' for more information." ]] ||
        fail "${wrong%%:*}: $(cat "$work/err")"
done
for wrong in "--force:--force goes with --record" "--check:--check goes with --replay" \
    "--replay x --json:--json goes with --check" \
    "--record:option '--record' needs a FILE" \
    "--record=:option '--record' needs a FILE" "--replay=:option '--replay' needs a FILE" \
    "--here --replay x:--here has no use with --replay: a recording plays its own files" \
    "--record x --replay y:--record and --replay cannot go together"; do
    # shellcheck disable=SC2086
    play 2 ${wrong%%:*}
    [[ $(head -1 "$work/err") == "garvolk: ${wrong#*:}" ]] || fail "${wrong%%:*}: $(cat "$work/err")"
done
[[ -f $work/played ]] && fail "a wrong recording option started the game"

# --record plays in the data folder, the recording named from where the
# player stands; the recording program is a stand-in here.
recorder=$prefix/$game_dir/garvolk-recorder
printf '#!/bin/sh\necho "$(pwd) $*" >"$STAND_IN_LOG"\n' >"$recorder"
chmod +x "$recorder"
cd "$work/elsewhere"
play 0 --record game.rec --force
played_in "$folder record $work/elsewhere/game.rec --force" || fail "--record: $(cat "$work/played")"
play 0 --replay game.rec
played_in "$work/elsewhere replay $work/elsewhere/game.rec --shipped $data" || fail "--replay: $(cat "$work/played")"
play 0 --replay game.rec --check --json
played_in "$work/elsewhere replay $work/elsewhere/game.rec --shipped $data --check --json" ||
    fail "--replay --check --json: $(cat "$work/played")"
cd "$work/empty"

"$prefix/$bin_dir/garvolk-screen" --version | head -1 | grep -qE '^garvolk-screen \(garvolk\) [0-9.]+$' ||
    fail "garvolk-screen --version"

# Output that cannot be written is a failure, said where it can be, and the
# game is not started.
for option in --help --version; do
    for program in garvolk garvolk-screen; do
        status=0
        "$prefix/$bin_dir/$program" "$option" >/dev/full 2>"$work/err" || status=$?
        [[ $status == 2 && $(cat "$work/err") == "$program: write error: No space left on device" ]] ||
            fail "$program $option >/dev/full ended with $status: $(cat "$work/err")"
    done
done
rm -f "$work/played"
status=0
"$garvolk" --verbose 2>/dev/full || status=$?
[[ $status == 2 ]] || fail "garvolk --verbose 2>/dev/full ended with $status"
[[ -f $work/played ]] && fail "garvolk --verbose 2>/dev/full started the game"

# The launcher creates, replaces and removes only plain names inside the data
# folder: a manifest line naming a file elsewhere, with that file's
# fingerprint, marks the manifest as damaged; it is rebuilt and removes nothing.
cd "$work/elsewhere"
fresh=$work/fresh
XDG_DATA_HOME=$fresh play 0
manifest=$fresh/garvolk/.garvolk-manifest
cp "$data/screen1.asc" "$work/victim"
print=$(awk '$2 == "screen1.asc" { print $1 }' "$manifest")
printf '%s %s
%s ../../victim
' "$print" "$work/victim" "$print" >>"$manifest"
XDG_DATA_HOME=$fresh play 0 --verbose
same "$data/screen1.asc" "$work/victim" || fail "a manifest line removed a file outside the data folder"
grep -q "manifest is damaged" "$work/err" || fail "a damaged manifest was not rebuilt: $(cat "$work/err")"
grep -q / "$manifest" && fail "the rebuilt manifest still names files elsewhere"
grep -q " screen1.asc$" "$manifest" || fail "the rebuilt manifest lost the install's files"

# A manifest that is no regular file is damaged at once: a FIFO never holds
# the launcher.
rm "$manifest"
mkfifo "$manifest"
status=0
XDG_DATA_HOME=$fresh timeout 20 "$garvolk" >"$work/out" 2>"$work/err" || status=$?
[[ $status == 0 ]] || fail "a FIFO for a manifest ended the launcher with $status: $(cat "$work/err")"
[[ -f $manifest && ! -p $manifest ]] || fail "a FIFO for a manifest was not replaced by a manifest"

# A file of the install the game can play without is left out when it cannot
# be read (here larger than the game reads of a file), and the game plays; a
# screen that cannot be read still stops the launcher.
mv "$data/sprite.grf" "$work/sprite.grf"
truncate -s 8G "$data/sprite.grf"
XDG_DATA_HOME=$work/huge play 0
played_in "$work/huge/garvolk" || fail "an install with a huge sprite sheet did not play"
grep -q "^garvolk: left out sprite.grf: .* cannot be read (larger than the 1048576 bytes" "$work/err" ||
    fail "a sprite sheet left out was not said: $(cat "$work/err")"
[[ -e $work/huge/garvolk/sprite.grf ]] && fail "a huge sprite sheet was copied"
same "$data/screen1.asc" "$work/huge/garvolk/screen1.asc" || fail "the rest was not copied beside a huge file"
mv "$work/sprite.grf" "$data/sprite.grf"
cp "$data/screen3.asc" "$work/screen3.asc"
truncate -s 2M "$data/screen3.asc"
XDG_DATA_HOME=$work/huge play 2
grep -q "screen3.asc: cannot be read" "$work/err" || fail "an unreadable screen: $(cat "$work/err")"
[[ -f $work/played ]] && fail "the game started without one of its screens"
mv "$work/screen3.asc" "$data/screen3.asc"

# Launchers started together on an empty data folder take turns: each plays,
# and the manifest lists every file of the install.
offered=$(find "$data" -maxdepth 1 -type f | wc -l)
for round in 1 2 3 4 5; do
    together=$work/together
    rm -rf "$together"
    pids=()
    for i in 1 2 3; do
        XDG_DATA_HOME=$together STAND_IN_LOG=$work/played-$i "$garvolk" 2>"$work/err-$i" &
        pids+=($!)
    done
    for i in 0 1 2; do
        wait "${pids[$i]}" || fail "round $round: a launcher started with others failed: $(cat "$work/err-$((i + 1))")"
    done
    listed=$(grep -vc '^#' "$together/garvolk/.garvolk-manifest")
    [[ $listed == "$offered" ]] || fail "round $round: the manifest lists $listed of $offered files"
done

# A first copy that meets a full disk (here a file-size limit the sprite sheet
# is over) ends the launcher with the files before it in place; the next run
# counts them as copied, so the manifest lists every file.
cp "$data/sprite.grf" "$work/sprite.grf"
head -c 30000 /dev/zero >>"$data/sprite.grf"
status=0
(
    ulimit -f 27
    XDG_DATA_HOME=$work/full exec "$garvolk"
) >"$work/out" 2>"$work/err" || status=$?
[[ $status == 2 ]] || fail "a copy that met a full disk ended the launcher with $status"
grep -q "sprite.grf: cannot be written: Disk full" "$work/err" || fail "a full disk: $(cat "$work/err")"
[[ -e $work/full/garvolk/screen1.asc && ! -e $work/full/garvolk/.garvolk-manifest ]] ||
    fail "the copies before the full disk were not in place, or a manifest listed more"
XDG_DATA_HOME=$work/full play 0
listed=$(grep -vc '^#' "$work/full/garvolk/.garvolk-manifest")
[[ $listed == "$offered" ]] || fail "after a full disk the manifest lists $listed of $offered files"
ls -A "$work/full/garvolk" | grep -q '\.new$' && fail "a copy that met a full disk left its new file behind"
mv "$work/sprite.grf" "$data/sprite.grf"

# Without its game program the launcher says what is missing.
rm "$game"
cd "$work/elsewhere"
play 2
grep -q "cannot run the game program $game" "$work/err" || fail "a missing game program: $(cat "$work/err")"

finish "the installed garvolk plays from any folder and keeps the player's files"
