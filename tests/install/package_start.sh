#!/usr/bin/env bash
# The Debian package made by package_build.sh, unpacked with dpkg-deb -x into a throw-away
# folder instead of installed: its launcher finds the programs and the tower relative to
# itself, copies the tower into the player's data folder and starts the windowed game there.
# The same holds when the launcher is reached through a link in another folder. Then the
# package's own tests (debian/tests, which autopkgtest runs on the installed package) run on
# the unpacked one, whose launcher and checker come first on the PATH; a test that may not
# write to standard error (no allow-stderr) fails when it does. Exits 77 (skipped) where
# dpkg-deb is missing.
#
#     bash package_start.sh <build dir> <source dir> <package dir>
if ! command -v dpkg-deb > /dev/null; then
    echo "[package_start] dpkg-deb is not installed: skipped"
    exit 77
fi
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/launcher.sh"
e2e_init "$@"
[ $# -ge 3 ] || fail "usage: bash $0 <build dir> <source dir> <package dir>"

packages=("$3"/deb/vertigon_*.deb)
[ "${#packages[@]}" = 1 ] && [ -f "${packages[0]}" ] || fail "no package in $3/deb (package_build.sh makes it)"

step "dpkg-deb -x into a throw-away folder"
unpacked="$WORK/unpacked"
dpkg-deb -x "${packages[0]}" "$unpacked" || fail "dpkg-deb cannot unpack ${packages[0]}"
launcher="$unpacked/usr/games/vertigon"
shipped="$unpacked/usr/share/games/vertigon/data"

step "the unpacked launcher starts the windowed game in the player's copy"
player_home "$WORK/home" "$WORK/xdg"
start_launcher "$launcher" "$WORK/run" --windowed --climb
expect_program "$unpacked/usr/libexec/vertigon" vertigon-windowed "$XDG_DATA_HOME/vertigon"
same_tower "$shipped" "$XDG_DATA_HOME/vertigon/data" ||
    fail "the player's tower is not a copy of the unpacked one ($WORK/tower-diff.txt)"
play_and_quit

step "reached through a link in another folder"
mkdir -p "$WORK/bin" "$WORK/linked" && ln -s "$launcher" "$WORK/bin/vertigon"
# Without a display the game ends at once, after the launcher has made the copy.
(cd "$WORK/linked" && exec timeout "$LAUNCHER_START_SECONDS" env -u DISPLAY SDL_VIDEODRIVER=x11 XDG_DATA_HOME="$WORK/linked" \
    "$WORK/bin/vertigon" --windowed > out.txt 2> err.txt)
same_tower "$shipped" "$WORK/linked/vertigon/data" ||
    fail "through a link the launcher made no copy of the tower: $(cat "$WORK/linked/err.txt")"

# debian/tests/control: "NAME|RESTRICTIONS" for each test.
while IFS='|' read -r name restrictions; do
    step "the package's test $name"
    folder="$WORK/autopkgtest/$name"
    mkdir -p "$folder/tmp"
    (cd "$folder" && exec env PATH="$unpacked/usr/games:$PATH" AUTOPKGTEST_TMP="$folder/tmp" \
        "$SOURCE_DIR/debian/tests/$name" > "$folder/out.txt" 2> "$folder/err.txt") ||
        fail "debian/tests/$name failed: $(cat "$folder/out.txt" "$folder/err.txt")"
    if [[ " $restrictions " != *" allow-stderr "* ]] && [ -s "$folder/err.txt" ]; then
        fail "debian/tests/$name wrote to standard error: $(cat "$folder/err.txt")"
    fi
done < <(awk -v RS= '{
        name = ""; restrictions = ""
        n = split($0, lines, "\n")
        for (i = 1; i <= n; i++) {
            if (lines[i] ~ /^Tests:/) { name = lines[i]; sub(/^Tests: */, "", name) }
            if (lines[i] ~ /^Restrictions:/) { restrictions = lines[i]; sub(/^Restrictions: */, "", restrictions) }
        }
        if (name != "") print name "|" restrictions
    }' "$SOURCE_DIR/debian/tests/control")
pass
