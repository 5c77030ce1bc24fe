#!/usr/bin/env bash
# The installed game as a player meets it. `cmake --install` into a temporary prefix lays out
# the launcher, the five programs, the shipped tower, the menu entry (starting the launcher
# by its full path, quoted where the path needs it), the AppStream listing and the icons. The
# launcher lists its choices with --help and refuses anything else with status 2; its first
# start makes the player's tower and starts the chosen program there; a later start leaves
# the player's edited levels alone; a new release's news shows once under the title screen,
# naming the changed level it has a newer version of, which --take-level then takes, keeping
# the player's in recovery/; --reset-tower moves the player's tower aside to a dated
# folder (never over another folder) before copying the shipped one again. Where the tower
# goes follows XDG_DATA_HOME and HOME, and a player without write access to the installed
# files still gets a tower they can save into. Two first starts at once both play, and
# --tower on a new folder plays a new tower that the editor saves into.
#
#     bash install_launcher.sh <build dir> <source dir>
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/launcher.sh"
e2e_init "$@"

prefix="$WORK/prefix"
launcher="$prefix/games/vertigon"
programs="$prefix/libexec/vertigon"
shipped="$prefix/share/games/vertigon/data"

step "cmake --install into a temporary prefix"
cmake --install "$BUILD_DIR" --prefix "$prefix" > "$WORK/install.txt" 2>&1 ||
    fail "cmake --install failed (see $WORK/install.txt)"
[ -x "$launcher" ] || fail "no launcher at $launcher"
for program in "${INSTALLED_PROGRAMS[@]}"; do
    [ -x "$programs/$program" ] || fail "the program $program is not installed in $programs"
done
same_tower "$SOURCE_DIR/data" "$shipped" || fail "the installed tower differs from data/ ($WORK/tower-diff.txt)"
entry="$prefix/share/applications/vertigon.desktop"
[ -f "$entry" ] || fail "no menu entry installed"
# A desktop session's PATH has no games/ of the prefix: the entry names the launcher in full.
grep -qxF "Exec=$launcher %f" "$entry" && grep -qxF "Exec=$launcher --windowed" "$entry" ||
    grep -qxF "Exec=\"$launcher\" %f" "$entry" ||
    fail "the menu entry does not start $launcher: $(grep Exec "$entry")"
desktop-file-validate "$entry" > "$WORK/entry.txt" 2>&1 || fail "the menu entry is not valid: $(cat "$WORK/entry.txt")"
# A tower file opened from a file manager reaches the launcher by its path; the type it has
# comes from the installed MIME package, which the MIME database takes without a complaint.
grep -qx 'MimeType=application/x-vertigon-tower;' "$entry" || fail "the menu entry does not open tower files"
mime="$WORK/mime"
rm -rf "$mime"
mkdir -p "$mime/packages"
cp "$prefix/share/mime/packages/vertigon.xml" "$mime/packages/" || fail "no MIME package installed"
XDG_DATA_HOME="$(dirname "$mime")" update-mime-database "$mime" > "$WORK/mime.txt" 2>&1 && [ ! -s "$WORK/mime.txt" ] ||
    fail "the MIME package is not valid: $(cat "$WORK/mime.txt")"
grep -q ':application/x-vertigon-tower:\*\.vtower' "$mime/globs2" ||
    fail "the MIME database does not give .vtower files their type: $(cat "$mime/globs2")"
metainfo="$prefix/share/metainfo/org.example.vertigon.metainfo.xml"
appstreamcli validate --no-net "$metainfo" > "$WORK/metainfo.txt" 2>&1 ||
    fail "the AppStream listing is not valid: $(cat "$WORK/metainfo.txt")"
# A prefix with spaces and the characters the Exec key must escape: the entry still names it.
odd_prefix="$WORK/odd \"games\" \$HOME 100%"
cmake --install "$BUILD_DIR" --prefix "$odd_prefix" > "$WORK/install-odd.txt" 2>&1 ||
    fail "cmake --install into '$odd_prefix' failed (see $WORK/install-odd.txt)"
odd_entry="$odd_prefix/share/applications/vertigon.desktop"
desktop-file-validate "$odd_entry" > "$WORK/entry.txt" 2>&1 || fail "the menu entry under '$odd_prefix' is not valid: $(cat "$WORK/entry.txt")"
# Read back as a desktop reads it: the value's own escapes, then the quoted argument's, then
# the field codes.
exec_value=$(sed -n 's/^Exec=//p' "$odd_entry" | head -n 1)
exec_value=${exec_value% %f}
exec_value=${exec_value//\\\\/\\}
[[ "$exec_value" == \"*\" ]] || fail "the menu entry under '$odd_prefix' does not quote its path: $exec_value"
exec_path=$(printf '%s' "${exec_value:1:-1}" | sed 's/\\\(.\)/\1/g')
exec_path=${exec_path//%%/%}
[ "$exec_path" = "$odd_prefix/games/vertigon" ] ||
    fail "the menu entry under '$odd_prefix' starts '$exec_path'"
rm -rf "$odd_prefix"
for size in 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/vertigon.png"
    [ -f "$icon" ] || fail "no $size pixel icon at $icon"
    read -r format width height channels <<< "$(identify -format '%m %w %h %[channels]\n' "$icon")"
    [ "$format $width $height" = "PNG $size $size" ] || fail "$icon is a $format of $width x $height pixels"
    [[ "$channels" == *a ]] || fail "$icon has no transparency (channels: $channels)"
done
if [ -n "$(find "$BUILD_DIR" -maxdepth 2 -type f -name vertigon-check -perm -u+x)" ]; then
    [ -x "$prefix/games/vertigon-check" ] || fail "vertigon-check was built but is not installed in games/"
fi

step "--help lists the choices; anything else prints the usage and exits 2"
player_home "$WORK/home" "$WORK/xdg"
player="$XDG_DATA_HOME/vertigon"
tower="$player/data"
# options | exit status | where the usage goes
while IFS='|' read -r options status stream; do
    read -r -a arguments <<< "$options"
    "$launcher" "${arguments[@]}" > "$WORK/usage.out" 2> "$WORK/usage.err"
    got=$?
    [ "$got" = "$status" ] || fail "'vertigon $options' exits with $got, not $status"
    usage="$WORK/usage.out" other="$WORK/usage.err"
    if [ "$stream" = stderr ]; then
        usage="$WORK/usage.err" other="$WORK/usage.out"
    fi
    for choice in --windowed --wide --basic --climb --edit --replay --reset-tower --take-level --help; do
        grep -q -- "$choice" "$usage" || fail "'vertigon $options': the usage on $stream does not name $choice"
    done
    [ "$stream" = stdout ] && [ -s "$other" ] && fail "'vertigon $options' writes to standard error: $(cat "$other")"
    [ "$stream" = stderr ] && [ -s "$other" ] && fail "'vertigon $options' writes to standard output: $(cat "$other")"
    [ -e "$player" ] && fail "'vertigon $options' made the player's folder $player"
done <<'EOF'
--help|0|stdout
-h|0|stdout
--windowed --help|0|stdout
--bogus|2|stderr
-x|2|stderr
--windowed level007.map|2|stderr
--wide --windowed|2|stderr
--basic --wide|2|stderr
--replay|2|stderr
--windowed --replay=|2|stderr
EOF

step "the first start copies the shipped tower and starts the game in the copy"
start_launcher "$launcher" "$WORK/run-first" --windowed --climb
expect_program "$programs" vertigon-windowed "$player"
child=$(pgrep -P "$GAME_PID" | head -n 1)
tr '\0' '\n' < "/proc/$child/cmdline" | grep -qxF -- --climb || fail "the launcher did not hand --climb on to the game"
same_tower "$shipped" "$tower" || fail "the player's tower is not a copy of the shipped one ($WORK/tower-diff.txt)"
play_and_quit

step "a second start keeps the player's edited level"
printf '2 1 2\n1 7 \n\n0 2 \n\n' > "$tower/level000.map"
cp "$tower/level000.map" "$WORK/edited-level000.map"
echo "the player's own notes" > "$tower/notes.txt"
start_launcher "$launcher" "$WORK/run-second" --windowed --basic
expect_program "$programs" vertigon-windowed-basic "$player"
play_and_quit
cmp -s "$tower/level000.map" "$WORK/edited-level000.map" || fail "the second start overwrote the edited level"
[ -f "$tower/notes.txt" ] || fail "the second start removed a file of the player's"

step "a new release: its news shows once under the title screen; --take-level takes a level"
# Release B changes the shipped level 0, which the player changed, and level 8, which they
# did not (each becomes a copy of another shipped level, so that both still load).
cp "$shipped/level001.map" "$shipped/level000.map"
cp "$shipped/level009.map" "$shipped/level008.map"
start_launcher "$launcher" "$WORK/run-news" --windowed
expect_program "$programs" vertigon-windowed "$player"
find_window || fail "the game could not open its window on $DISPLAY"
cmp -s "$tower/level008.map" "$shipped/level008.map" || fail "the unchanged level 8 did not follow the release"
cmp -s "$tower/level000.map" "$WORK/edited-level000.map" || fail "the release overwrote the player's level 0"
grep -qF "1 shipped level is newer than the one you changed: level 0; vertigon --take-level 0 takes it" \
    "$WORK/run-news/stderr.txt" || fail "the launcher does not name the newer level: $(cat "$WORK/run-news/stderr.txt")"
# The news's small yellow lines start at the left of the long lines, under the title's panel.
shows_news() { has_text "$1" -80 -42 400 "255 255 102"; }
wait_for 60 "the news of the release under the title screen" shows_news
[ ! -e "$tower/news.txt" ] || fail "the game left the news to show again"
focus_game
press Escape
expect_exit_status 0 "Esc on the title screen"
expect_no_sanitizer_report
# The next start of the same release has no news.
start_launcher "$launcher" "$WORK/run-news-again" --windowed
expect_program "$programs" vertigon-windowed "$player"
find_window || fail "the game could not open its window on $DISPLAY"
shows_title() { has_text "$1" -8 60 100 "$WHITE"; }
wait_for 60 "the title screen" shows_title
! shows_news "$LAST_SHOT" || fail "the news shows again at the next start ($LAST_SHOT)"
[ ! -e "$tower/news.txt" ] && ! grep -q '^vertigon:' "$WORK/run-news-again/stderr.txt" ||
    fail "the next start tells the news again: $(cat "$WORK/run-news-again/stderr.txt")"
focus_game
press Escape
expect_exit_status 0 "Esc on the title screen"
# --take-level 0 takes the shipped level 0 and keeps the player's as a recovery copy.
start_launcher "$launcher" "$WORK/run-take" --take-level 0 --windowed --climb
expect_program "$programs" vertigon-windowed "$player"
cmp -s "$tower/level000.map" "$shipped/level000.map" || fail "--take-level 0 did not take the shipped level 0"
kept=("$tower"/recovery/level000.map.*)
[ "${#kept[@]}" = 1 ] && cmp -s "${kept[0]}" "$WORK/edited-level000.map" ||
    fail "the player's level 0 is not kept in recovery/: ${kept[*]}"
play_and_quit
# Release A again, and the player's level 0 brought back, for the cases below.
cp "$SOURCE_DIR/data/level000.map" "$SOURCE_DIR/data/level008.map" "$shipped/"
cp "$WORK/edited-level000.map" "$tower/level000.map"

step "the full-screen choices start their programs (ended at once)"
for choice in ":vertigon" "--wide:vertigon-wide" "--basic:vertigon-basic"; do
    read -r -a arguments <<< "${choice%%:*}"
    start_launcher "$launcher" "$WORK/run-${choice#*:}" "${arguments[@]}"
    expect_program "$programs" "${choice#*:}" "$player"
    stop_program
done

step "--reset-tower moves the tower aside and copies the shipped one again"
# The old tower goes to data-DATE-TIME; folders already holding that name (made here for the
# next few seconds) are left alone and another name is found.
taken=()
for offset in 0 1 2; do
    name="data-$(date -d "+$offset seconds" +%Y%m%d-%H%M%S)"
    mkdir "$player/$name" && echo "$name" > "$player/$name/mark.txt" || fail "cannot make $player/$name"
    taken+=("$name")
done
start_launcher "$launcher" "$WORK/run-reset" --reset-tower --windowed --climb
expect_program "$programs" vertigon-windowed "$player"
same_tower "$shipped" "$tower" || fail "after --reset-tower the tower is not the shipped one ($WORK/tower-diff.txt)"
for name in "${taken[@]}"; do
    [ "$(ls -A "$player/$name")" = mark.txt ] && [ "$(cat "$player/$name/mark.txt")" = "$name" ] ||
        fail "--reset-tower changed the folder $name that was there before"
done
aside=()
for folder in "$player"/data-*; do
    [[ " ${taken[*]} " == *" $(basename "$folder") "* ]] || aside+=("$folder")
done
[ "${#aside[@]}" = 1 ] || fail "expected one folder holding the old tower, found ${#aside[@]}: ${aside[*]}"
cmp -s "${aside[0]}/level000.map" "$WORK/edited-level000.map" && [ -f "${aside[0]}/notes.txt" ] ||
    fail "the old tower in ${aside[0]} is not the player's edited one"
grep -qF "${aside[0]}" "$GAME_RUN/stderr.txt" || fail "the launcher does not say where the old tower went"
play_and_quit

step "where the tower goes: an absolute XDG_DATA_HOME, else HOME/.local/share"
# Without a display the game ends at once, after the launcher has made the copy.
# HOME | XDG_DATA_HOME | folder that gets the tower ('-': none; the launcher refuses)
# (@ is the case's own folder; UNSET leaves the variable out)
while IFS='|' read -r home xdg expected; do
    where=$(mktemp -d "$WORK/where.XXXXXX")
    mkdir -p "$where/home"
    # env takes the variables to leave out before the ones to set.
    unset_settings=(-u DISPLAY)
    settings=(SDL_VIDEODRIVER=x11)
    if [ "$home" = UNSET ]; then unset_settings+=(-u HOME); else settings+=("HOME=${home//@/$where}"); fi
    if [ "$xdg" = UNSET ]; then
        unset_settings+=(-u XDG_DATA_HOME)
    else
        settings+=("XDG_DATA_HOME=${xdg//@/$where}")
    fi
    (cd "$where" && exec timeout "$LAUNCHER_START_SECONDS" env "${unset_settings[@]}" "${settings[@]}" "$launcher" --windowed > out.txt 2> err.txt)
    status=$?
    if [ "$expected" = - ]; then
        [ "$status" = 1 ] && grep -q "nowhere to keep your tower" "$where/err.txt" ||
            fail "HOME=$home XDG_DATA_HOME=$xdg: status $status, not 1 with a message: $(cat "$where/err.txt")"
        [ -z "$(find "$where" -name vertigon)" ] || fail "HOME=$home XDG_DATA_HOME=$xdg: a tower was made"
    else
        same_tower "$shipped" "${expected//@/$where}/vertigon/data" ||
            fail "HOME=$home XDG_DATA_HOME=$xdg: no copy of the tower in $expected/vertigon/data"
        [ "$(find "$where" -name vertigon | wc -l)" = 1 ] || fail "HOME=$home XDG_DATA_HOME=$xdg: more than one tower"
    fi
done <<'EOF'
@/home|UNSET|@/home/.local/share
@/home||@/home/.local/share
@/home|relative/share|@/home/.local/share
@/home|@/xdg|@/xdg
UNSET|@/xdg|@/xdg
UNSET|UNSET|-
EOF

step "a player without write access to the installed tower gets a tower they can save into"
chmod -R a-w "$shipped"
chmod 755 "$WORK"
mkdir -p "$WORK/nobody"
# Root, which writes whatever the modes say, plays as nobody; anyone else as themselves.
PLAYER_AS=()
if [ "$(id -u)" = 0 ]; then
    chown nobody:nogroup "$WORK/nobody"
    PLAYER_AS=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
(cd "$WORK/nobody" && exec timeout "$LAUNCHER_START_SECONDS" "${PLAYER_AS[@]}" \
    env -u DISPLAY -u XDG_DATA_HOME SDL_VIDEODRIVER=x11 HOME="$WORK/nobody" "$launcher" --windowed \
    > "$WORK/nobody.out" 2> "$WORK/nobody.err")
theirs="$WORK/nobody/.local/share/vertigon/data"
same_tower "$shipped" "$theirs" || fail "no copy of the tower for an unprivileged player ($(cat "$WORK/nobody.err"))"
"${PLAYER_AS[@]}" \
    bash -c 'echo >> "$1/level007.map" && echo 1 > "$1/level007.map.saving" && mv "$1/level007.map.saving" "$1/level007.map"' \
    _ "$theirs" || fail "the unprivileged player cannot save a level into their tower"
chmod -R u+w "$shipped"

step "two first starts at once both play the one tower"
player_home "$WORK/race-home" "$WORK/race-xdg"
start_launcher "$launcher" "$WORK/run-race-1" --windowed
first=$GAME_PID
start_launcher "$launcher" "$WORK/run-race-2" --windowed
second=$GAME_PID
for GAME_PID in "$first" "$second"; do
    expect_program "$programs" vertigon-windowed "$XDG_DATA_HOME/vertigon"
done
windows=0
for i in $(seq 1 300); do
    windows=$(x xdotool search --name "^${CAPTION}\$" 2>/dev/null | grep -c . || true)
    [ "$windows" = 2 ] && break
    kill -0 "$first" 2>/dev/null && kill -0 "$second" 2>/dev/null || break
    sleep 0.2
done
[ "$windows" = 2 ] || fail "two first starts at once opened $windows windows: $(cat "$WORK"/run-race-*/stderr.txt)"
same_tower "$shipped" "$XDG_DATA_HOME/vertigon/data" || fail "the raced tower is not the shipped one ($WORK/tower-diff.txt)"
for GAME_PID in "$first" "$second"; do
    kill -TERM -- "-$GAME_PID" 2>/dev/null || true
    wait "$GAME_PID" 2>/dev/null
done
GAME_PID=""
for i in $(seq 1 50); do
    [ -z "$(x xdotool search --name "^${CAPTION}\$" 2>/dev/null)" ] && break
    sleep 0.1
done

step "--tower on a new folder: the game plays the new tower and the editor saves into it"
new_tower="$WORK/new tower"
start_launcher "$launcher" "$WORK/run-tower" --windowed --tower "$new_tower"
find_window || fail "the game could not open its window on $DISPLAY"
cp -R "$new_tower" "$WORK/new-tower-as-made"
focus_game
press ctrl+e
sleep 1
# The editor opens on the start's level 7; Page Down steps to level 0.
for _ in 1 2 3 4 5 6 7; do
    press Next
    sleep 0.2
done
# Ctrl-S writes only what changed: a level added above level 0 moves levels 1 to 8 up one,
# so all of them are written again under their new numbers, with the new count.
press ctrl+n
sleep 0.5
press ctrl+s
for i in $(seq 1 100); do
    [ "$(cat "$new_tower/world.txt")" = 10 ] && [ -f "$new_tower/level009.map" ] && break
    sleep 0.1
done
[ "$(cat "$new_tower/world.txt")" = 10 ] || fail "Ctrl-S in the editor did not save into $new_tower"
for level in 1 2 3 4 5 6 7 8; do
    name=$(printf 'level%03d.map' "$level")
    moved=$(printf 'level%03d.map' $((level + 1)))
    cmp -s "$new_tower/$moved" "$WORK/new-tower-as-made/$name" ||
        fail "the editor saved $name of the new tower, now $moved, differently from how the launcher made it"
done
stop_program
pass
