#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The Debian package as a packager reads it: its control fields, every file it
# installs in Debian's games layout with its owner and mode, manual pages that
# render without a warning, its changelog, lintian's verdict, and the unpacked
# player's command, which finds the game and its data beside itself. Skipped (77) until `make package` has built
# the package in the folder given.
set -euo pipefail
export LC_ALL=C.UTF-8

folder=${1:?give the folder make package builds in}
shopt -s nullglob
packages=("$folder"/garvolk_*.deb)
((${#packages[@]} > 0)) || { echo "no package in $folder: make package builds one"; exit 77; }
((${#packages[@]} == 1)) || { echo "FAIL: more than one package in $folder: ${packages[*]}"; exit 1; }
deb=${packages[0]}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$folder/CMakeCache.txt")

source "$source_dir/tests/e2e/common.bash" package

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == garvolk ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version $(field Version), the source says $version"
[[ $(field Section) == games ]] || fail "Section: $(field Section)"
[[ $(field Priority) == optional ]] || fail "Priority: $(field Priority)"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture: $(field Architecture)"
[[ $(field Maintainer) =~ \<.+@.+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[[ -n $(field Description) ]] || fail "no Description"
# The dependencies come from the shared libraries the programs use; SDL,
# which the game loads for its window and plays without, is recommended.
names() { tr ',|' '\n\n' | sed 's/ *(.*//; s/^ *//'; }
depends=$(field Depends)
names <<<"$depends" >"$work/depends"
for library in libc6 libstdc++6 libncursesw6 libasound2; do
    grep -qx -- "$library" "$work/depends" || fail "Depends lacks $library: $depends"
done
! grep -qx libsdl2-2.0-0 "$work/depends" || fail "Depends names SDL, which the game plays without: $depends"
names <<<"$(field Recommends)" | grep -qx libsdl2-2.0-0 ||
    fail "Recommends lacks libsdl2-2.0-0: $(field Recommends)"

# Every file, with its mode and owner; folders are left out.
expected=(
    "-rwxr-xr-x root/root ./usr/games/garvolk"
    "-rwxr-xr-x root/root ./usr/games/garvolk-chart"
    "-rwxr-xr-x root/root ./usr/games/garvolk-screen"
    "-rwxr-xr-x root/root ./usr/lib/games/garvolk/garvolk-chart-verifier"
    "-rwxr-xr-x root/root ./usr/lib/games/garvolk/garvolk"
    "-rwxr-xr-x root/root ./usr/lib/games/garvolk/garvolk-recorder"
    "-rw-r--r-- root/root ./usr/share/applications/garvolk.desktop"
    "-rw-r--r-- root/root ./usr/share/doc/garvolk/CHANGELOG.md"
    "-rw-r--r-- root/root ./usr/share/doc/garvolk/README.md"
    "-rw-r--r-- root/root ./usr/share/doc/garvolk/changelog.gz"
    "-rw-r--r-- root/root ./usr/share/doc/garvolk/chart-server.md"
    "-rw-r--r-- root/root ./usr/share/doc/garvolk/copyright"
    "-rw-r--r-- root/root ./usr/share/doc/garvolk/examples/garvolk-chart.service"
    "-rw-r--r-- root/root ./usr/share/doc/garvolk/recordings.md"
    "-rw-r--r-- root/root ./usr/share/games/garvolk/garvolk"
    "-rw-r--r-- root/root ./usr/share/games/garvolk/highscr.dat"
    "-rw-r--r-- root/root ./usr/share/games/garvolk/sprite.grf"
    "-rw-r--r-- root/root ./usr/share/icons/hicolor/64x64/apps/garvolk.png"
    "-rw-r--r-- root/root ./usr/share/man/man6/garvolk-chart.6.gz"
    "-rw-r--r-- root/root ./usr/share/man/man6/garvolk-screen.6.gz"
    "-rw-r--r-- root/root ./usr/share/man/man6/garvolk.6.gz"
)
for screen in "$source_dir"/data/screens/screen*.asc; do
    expected+=("-rw-r--r-- root/root ./usr/share/games/garvolk/${screen##*/}")
done
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort >"$work/files"
printf '%s\n' "${expected[@]}" | sort >"$work/expected"
diff -u "$work/expected" "$work/files" >"$work/files.diff" ||
    fail "the package's files differ from the games layout:"$'\n'"$(cat "$work/files.diff")"

dpkg-deb -x "$deb" "$work/root"
for page in "$work"/root/usr/share/man/man6/*.6.gz; do
    warnings=$(zcat "$page" | groff -man -t -Tutf8 -ww -z 2>&1) || true
    [[ -z $warnings ]] || fail "${page##*/} renders with warnings: $warnings"
done
grep -qx 'StartupWMClass=garvolk' "$work/root/usr/share/applications/garvolk.desktop" ||
    fail "the desktop entry does not match the window's class"

# The package's changelog names the version it holds.
changelog_version=$(zcat "$work/root/usr/share/doc/garvolk/changelog.gz" 2>/dev/null |
    sed -n '1s/^garvolk (\([^)]*\)).*/\1/p') || true
[[ $changelog_version == "$version" ]] ||
    fail "the changelog's latest entry is $changelog_version, the package's version $version"

# Debian's own reading of a package, as an upload is read: no error and no
# warning, and none of its notes of programs built without Debian's hardening
# or stripped less than Debian strips; other notes are shown, not counted.
if command -v lintian >/dev/null; then
    # lintian's status is 1 for what it finds, which is read below; anything
    # higher is a lintian that could not read the package at all.
    lintian_status=0
    lintian -I --pedantic --tag-display-limit 0 "$deb" 2>"$work/lintian.err" >"$work/lintian" ||
        lintian_status=$?
    if ((lintian_status > 1)); then
        fail "lintian could not read the package (status $lintian_status): $(cat "$work/lintian.err")"
    elif grep -E '^[EW]: |: (hardening-|binary-has-unneeded-section)' "$work/lintian" >"$work/lintian.faults"; then
        fail "lintian finds:"$'\n'"$(cat "$work/lintian.faults")"
    fi
    sed 's/^/lintian: /' "$work/lintian"
else
    fail "lintian is not installed (scripts/bootstrap installs it)"
fi

# Unpacked anywhere, the command finds its game and data beside itself.
[[ $("$work/root/usr/games/garvolk" --version | head -1) == "garvolk $version" ]] ||
    fail "the unpacked garvolk --version"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_DATA_HOME="$work/xdg" \
    "$work/root/usr/games/garvolk" </dev/null >/dev/null 2>"$work/err" || status=$?
[[ $status == 2 && $(tail -1 "$work/err") == "garvolk: no terminal and no display to play on" ]] ||
    fail "the unpacked game did not start from its data: status $status: $(cat "$work/err")"
cmp -s "$work/root/usr/share/games/garvolk/screen1.asc" "$work/xdg/garvolk/screen1.asc" ||
    fail "the unpacked command did not fill the data folder from the package's data"

finish "the package $(basename "$deb") holds the games layout, its fields and working programs"
