#!/usr/bin/env bash
# How the `vertigon` launcher keeps a player's tower, across releases and mishaps. The
# launcher is set up as installed, beside stand-in programs that only write down where they
# were started and what tower they found there, so every case runs without a display:
#
#   - an upgrade: the player's tower follows a newer shipped tower's textures at once, and
#     its levels where the player never changed them; a changed level is kept; what the
#     release did is told once, naming the levels, on standard error and in the tower's
#     news.txt for the game's title screen, and not again at later starts; --take-level N
#     takes one shipped level, keeping the player's as a recovery copy; --reset-tower takes
#     the whole tower;
#   - a tower an older version copied whole: its assets become links, a changed one kept;
#   - a missing world.txt or level file is copied again, with a line;
#   - a level removed in the editor (its file retired, the count lowered) is not copied back,
#     nor one a new release adds past that count; an untouched tower takes the new level;
#   - root is refused a HOME (or data folder) that belongs to another user (tried only when
#     run as root); a tower on a read-only disk still plays, with a line on what could not
#     be renewed;
#   - several first starts at once all play the one tower that got made;
#   - scratch folders of a cut-off start are removed once they are an hour old, not before;
#   - --tower on a new folder makes a tower to design from; on an existing one it plays it,
#     renews its links and leaves its files alone (the shipped chapters are the player's own
#     tower's alone); a folder that is no tower is refused; each tower played is listed once
#     in towers.list, and the game is told the launcher;
#   - a named pipe for world.txt or the record is refused with a line, a huge record is read
#     at once, a HOME with a backslash and a line break keeps a record that reads back, the
#     shipped tower is never written into (a data link into it, --tower on it), `sh vertigon`
#     says to run it as a program, and world.txt's count is read by the game's own table;
#   - a tower file (--import, or its path alone as a file manager gives it) is taken in by
#     the game program, and the game starts on the new tower with the verdict; a refused one
#     starts the player's own tower with the refusal; --export-tower is the game program's.
#
#     bash launcher_towers.sh <build dir> <source dir>
set -uo pipefail

NAME=launcher_towers
# The longest a launcher may take to make or renew a tower: it starts a program for each file
# it weighs, which takes a while on a machine busy with other tests; only a hang comes near.
LAUNCH_SECONDS=240
log() { echo "[$NAME] $*"; }
step() { echo "[$NAME] -- $*"; }
fail() {
    echo "[$NAME] FAIL: $*" >&2
    echo "[$NAME] the case's files are kept in $WORK" >&2
    exit 1
}

[ $# -ge 2 ] || { echo "usage: bash $0 <build dir> <source dir>" >&2; exit 2; }
BUILD_DIR=$(cd "$1" && pwd) || exit 2
SOURCE_DIR=$(cd "$2" && pwd) || exit 2
# Reachable by the unprivileged user of the root case.
WORK=$(mktemp -d /tmp/vertigon-launcher.XXXXXX) || exit 2
chmod 755 "$WORK"

# An installed tree: the launcher, the stand-in programs and a shipped tower (release A).
install_root="$WORK/install"
launcher="$install_root/games/vertigon"
shipped="$install_root/share/games/vertigon/data"
mkdir -p "$install_root/games" "$install_root/libexec/vertigon" "$shipped"
cp "$BUILD_DIR/packaging/vertigon" "$launcher" || fail "the launcher has not been configured"
chmod 755 "$launcher"
# The stand-in writes: its name, its working folder, the real place of its data/, the
# launcher the game would start again to change towers, and its arguments.
for program in vertigon vertigon-wide vertigon-windowed vertigon-windowed-basic vertigon-basic; do
    cat > "$install_root/libexec/vertigon/$program" <<'EOF'
#!/usr/bin/env bash
# A tower file taken in, as the game program does it: the new tower's folder, then the
# verdict; or the refusal on standard error.
if [ "${1:-}" = --import ]; then
    if [ -n "${STAND_IN_IMPORTED:-}" ]; then
        printf '%s\nimported "Lookout": the tower is sound\n' "$STAND_IN_IMPORTED"
        exit 0
    fi
    echo "vertigon: refused $2: it is not a tower file" >&2
    exit 1
fi
printf '%s\n%s\n%s\n%s\n%s\n' "$(basename "$0")" "$PWD" "$(readlink -f data)" "${VERTIGON_LAUNCHER:-}" "$*" > "$STAND_IN_LOG"
EOF
    chmod 755 "$install_root/libexec/vertigon/$program"
done
cp -R "$SOURCE_DIR/data/." "$shipped/"

# The names the player's tower copies; everything else of the shipped tower is linked.
player_files() {
    (cd "$1" && ls -d world.txt level[0-9]*.map 2>/dev/null)
}
asset_files() {
    local name
    for name in $(cd "$1" && ls); do
        case "$name" in world.txt | level[0-9]*.map | records.txt) ;; *) echo "$name" ;; esac
    done
}

# launch CASE OPTION...: runs the launcher as a player with the case's own HOME (made on the
# first call), output in $WORK/CASE.out and .err; sets STATUS.
launch() {
    local case_name=$1
    shift
    mkdir -p "$WORK/$case_name/home"
    STAND_IN_LOG="$WORK/$case_name/started.txt"
    rm -f "$STAND_IN_LOG"
    (cd "$WORK/$case_name" && exec env -u XDG_DATA_HOME HOME="$WORK/$case_name/home" STAND_IN_LOG="$STAND_IN_LOG" \
        timeout "$LAUNCH_SECONDS" "$launcher" "$@" > "$WORK/$case_name.out" 2> "$WORK/$case_name.err")
    STATUS=$?
}

# expect_started CASE PROGRAM TOWER: the launcher ended well, having started PROGRAM in a
# folder whose data/ is TOWER.
expect_started() {
    [ "$STATUS" = 0 ] || fail "$1: the launcher ended with $STATUS: $(cat "$WORK/$1.err")"
    local started=()
    mapfile -t started < "$WORK/$1/started.txt" || fail "$1: no program was started"
    [ "${started[0]}" = "$2" ] || fail "$1: started ${started[0]}, not $2"
    [ "${started[2]}" = "$(readlink -f "$3")" ] || fail "$1: the game's data/ is ${started[2]}, not $3"
}

# expect_linked TOWER SHIPPED [other]: every asset of SHIPPED is a link in TOWER to SHIPPED's;
# in a tower of the player's choosing (other), the shipped chapters, which name the shipped
# tower's levels, are not there at all.
expect_linked() {
    local name
    for name in $(asset_files "$2"); do
        if [ "${3:-}" = other ] && [ "$name" = chapters.txt ]; then
            [ ! -e "$1/$name" ] && [ ! -L "$1/$name" ] || fail "$1 has the shipped tower's $name"
            continue
        fi
        [ -L "$1/$name" ] && [ "$(readlink -f "$1/$name")" = "$(readlink -f "$2/$name")" ] ||
            fail "$1/$name is not a link to the shipped $name"
    done
}

# lines_of CASE: how many lines the launcher wrote to standard error.
lines_of() {
    grep -c . "$WORK/$1.err"
}

step "an upgrade: textures follow at once, unchanged levels are renewed, a changed one kept"
launch upgrade --windowed
player="$WORK/upgrade/home/.local/share/vertigon"
tower="$player/data"
expect_started upgrade vertigon-windowed "$tower"
[ "$(sed -n 2p "$WORK/upgrade/started.txt")" = "$player" ] || fail "the game does not run in $player"
[ "$(ls "$tower" | sort)" = "$( (player_files "$shipped"; asset_files "$shipped") | sort)" ] ||
    fail "the first tower holds other names than the shipped one: $(ls "$tower")"
for name in $(player_files "$shipped"); do
    [ -f "$tower/$name" ] && [ ! -L "$tower/$name" ] && cmp -s "$tower/$name" "$shipped/$name" ||
        fail "$name is not a copy of the shipped one"
done
expect_linked "$tower" "$shipped"
[ -L "$tower/chapters.txt" ] || fail "the player's own tower has no link to the shipped chapters"
grep -qF "your tower is $tower" "$WORK/upgrade.err" || fail "the first start does not say where the tower is"
[ ! -s "$WORK/upgrade.out" ] || fail "the launcher writes to standard output: $(cat "$WORK/upgrade.out")"
# The player edits level 9; then release B changes levels 8 and 9 and a texture, and adds a sound.
echo "1 1 2 7 0" > "$tower/level009.map"
echo "4 1 2 1 1 1 1 0 0 0 0" > "$shipped/level008.map"
echo "4 1 2 2 2 2 2 0 0 0 0" > "$shipped/level009.map"
printf 'release B stone' > "$shipped/stone.png"
printf 'release B sound' > "$shipped/landing.wav"
launch upgrade --windowed
expect_started upgrade vertigon-windowed "$tower"
cmp -s "$tower/stone.png" "$shipped/stone.png" || fail "the new texture did not reach the player"
cmp -s "$tower/landing.wav" "$shipped/landing.wav" || fail "the new sound did not reach the player"
cmp -s "$tower/level008.map" "$shipped/level008.map" || fail "the unchanged level 8 was not renewed"
[ "$(cat "$tower/level009.map")" = "1 1 2 7 0" ] || fail "the player's level 9 was overwritten"
grep -qF "1 shipped level is newer than the one you changed: level 9; vertigon --take-level 9 takes it, keeping yours in $tower/recovery" "$WORK/upgrade.err" ||
    fail "no line on the newer level the player keeps: $(cat "$WORK/upgrade.err")"
grep -qF "1 level you had not changed was renewed from the shipped tower: level 8" "$WORK/upgrade.err" ||
    fail "no line on the renewed level: $(cat "$WORK/upgrade.err")"
[ "$(lines_of upgrade)" = 2 ] || fail "more than the two lines: $(cat "$WORK/upgrade.err")"
[ "$(cat "$tower/news.txt" 2>/dev/null)" = "A NEW RELEASE RENEWED LEVEL 8 (YOU HAD NOT CHANGED IT)
LEVEL 9, WHICH YOU CHANGED, HAS A NEWER SHIPPED VERSION:
VERTIGON --TAKE-LEVEL 9 TAKES IT (YOURS GOES TO RECOVERY/, F3 IN THE EDITOR)" ] ||
    fail "the news for the title screen is: $(cat "$tower/news.txt")"
# The game shows the news once and removes it; later starts of the same release say nothing.
rm "$tower/news.txt"
launch upgrade --windowed
expect_started upgrade vertigon-windowed "$tower"
[ ! -s "$WORK/upgrade.err" ] || fail "a later start says: $(cat "$WORK/upgrade.err")"
[ ! -e "$tower/news.txt" ] || fail "a later start wrote news again: $(cat "$tower/news.txt")"
[ "$(cat "$tower/level009.map")" = "1 1 2 7 0" ] || fail "a later start overwrote the player's level 9"
# --take-level: a level number it cannot take is refused before anything changes.
for wrong in "x|2|needs the number of a level, not 'x'" "99|1|the shipped tower has no level 99" \
    "|2|--take-level needs the number of a level"; do
    IFS='|' read -r number status said <<< "$wrong"
    launch upgrade --take-level "$number"
    [ "$STATUS" = "$status" ] && grep -qF -- "$said" "$WORK/upgrade.err" ||
        fail "--take-level '$number': status $STATUS, $(cat "$WORK/upgrade.err")"
    [ "$(cat "$tower/level009.map")" = "1 1 2 7 0" ] || fail "--take-level '$number' changed level 9"
done
launch upgrade --tower "$WORK/upgrade/other" --take-level 9
[ "$STATUS" = 2 ] || fail "--take-level with --tower: status $STATUS"
launch upgrade --take-level 9
expect_started upgrade vertigon "$tower"
cmp -s "$tower/level009.map" "$shipped/level009.map" || fail "--take-level 9 did not take the shipped level 9"
kept=("$tower"/recovery/level009.map.*)
[ "${#kept[@]}" = 1 ] && [ "$(cat "${kept[0]}")" = "1 1 2 7 0" ] ||
    fail "the player's level 9 is not kept as a recovery copy: ${kept[*]}"
[[ "${kept[0]##*/}" =~ ^level009\.map\.[0-9]{8}-[0-9]{6}$ ]] || fail "the copy is not named as the editor's are: ${kept[0]}"
grep -qF "took the shipped level 9; yours is kept in ${kept[0]}" "$WORK/upgrade.err" ||
    fail "--take-level 9 says: $(cat "$WORK/upgrade.err")"
[ "$(lines_of upgrade)" = 1 ] || fail "--take-level 9 says more: $(cat "$WORK/upgrade.err")"
# Taken, level 9 follows the next release again, as one the player never changed.
echo "4 1 2 3 3 3 3 0 0 0 0" > "$shipped/level009.map"
launch upgrade --windowed
cmp -s "$tower/level009.map" "$shipped/level009.map" || fail "the taken level 9 did not follow the next release"
grep -qF "1 level you had not changed was renewed from the shipped tower: level 9" "$WORK/upgrade.err" ||
    fail "the next release says: $(cat "$WORK/upgrade.err")"
echo "1 1 2 7 0" > "$tower/level009.map"
launch upgrade --reset-tower
expect_started upgrade vertigon "$tower"
cmp -s "$tower/level009.map" "$shipped/level009.map" || fail "--reset-tower did not take the shipped level 9"
aside=("$player"/data-*)
[ "${#aside[@]}" = 1 ] && [ "$(cat "${aside[0]}/level009.map")" = "1 1 2 7 0" ] ||
    fail "the old tower with the player's level 9 is not kept aside: ${aside[*]}"
! grep -q "newer" "$WORK/upgrade.err" || fail "after --reset-tower the launcher still says: $(cat "$WORK/upgrade.err")"
# Back to release A's files for the other cases.
rm -rf "$shipped" && mkdir -p "$shipped" && cp -R "$SOURCE_DIR/data/." "$shipped/"

step "a tower an older version copied whole: assets become links, a changed one is kept aside"
mkdir -p "$WORK/whole/home/.local/share/vertigon"
tower="$WORK/whole/home/.local/share/vertigon/data"
cp -R "$shipped" "$tower"
echo "the player's own stone" > "$tower/stone.png"
launch whole --windowed
expect_started whole vertigon-windowed "$tower"
expect_linked "$tower" "$shipped"
kept=("$WORK/whole/home/.local/share/vertigon"/replaced-*)
[ "${#kept[@]}" = 1 ] && [ "$(ls "${kept[0]}")" = stone.png ] &&
    [ "$(cat "${kept[0]}/stone.png")" = "the player's own stone" ] || fail "the changed texture is not kept: ${kept[*]}"
grep -qF "1 file of your tower differed from the shipped one and is now a link to it; yours is kept in ${kept[0]}" "$WORK/whole.err" ||
    fail "no line on the kept texture: $(cat "$WORK/whole.err")"
[ "$(lines_of whole)" = 1 ] || fail "more than one line: $(cat "$WORK/whole.err")"

step "a missing world.txt or level file is copied again, with a line"
tower="$WORK/whole/home/.local/share/vertigon/data"
echo "1 1 2 3 0" > "$tower/level004.map"
rm "$tower/world.txt" "$tower/level010.map"
launch whole --windowed
expect_started whole vertigon-windowed "$tower"
for name in world.txt level010.map; do
    cmp -s "$tower/$name" "$shipped/$name" || fail "$name was not copied again"
done
[ "$(cat "$tower/level004.map")" = "1 1 2 3 0" ] || fail "repairing the tower overwrote the player's level 4"
grep -qF "your tower $tower lacked world.txt, level010.map: copied from the shipped tower" "$WORK/whole.err" ||
    fail "no line on the repair: $(cat "$WORK/whole.err")"

step "a level removed in the editor is not copied back, nor a new release's level past the count"
launch removed --windowed
tower="$WORK/removed/home/.local/share/vertigon/data"
expect_started removed vertigon-windowed "$tower"
levels=$(cat "$shipped/world.txt")
top=$(printf 'level%03d.map' $((levels - 1)))
# As the editor saves a removal of the top level: its file moved into recovery/, one level fewer.
mkdir "$tower/recovery"
mv "$tower/$top" "$tower/recovery/$top.retired"
echo $((levels - 1)) > "$tower/world.txt"
rm "$tower/level002.map"
launch removed --windowed
expect_started removed vertigon-windowed "$tower"
[ ! -e "$tower/$top" ] || fail "the removed $top was copied back"
[ "$(cat "$tower/world.txt")" = $((levels - 1)) ] || fail "the lowered count became $(cat "$tower/world.txt")"
cmp -s "$tower/level002.map" "$shipped/level002.map" || fail "level002.map, below the count, was not copied again"
[ "$(cat "$WORK/removed.err")" = "vertigon: your tower $tower lacked level002.map: copied from the shipped tower" ] ||
    fail "the start after the removal says: $(cat "$WORK/removed.err")"
launch removed --windowed
expect_started removed vertigon-windowed "$tower"
[ ! -e "$tower/$top" ] && [ ! -s "$WORK/removed.err" ] || fail "a later start says: $(cat "$WORK/removed.err")"
# Release B adds a level on top. A player who never touched the tower takes it; the one who
# removed a level keeps their count, with the line on the newer world.txt.
launch grown --windowed
grown="$WORK/grown/home/.local/share/vertigon/data"
added=$(printf 'level%03d.map' "$levels")
cp "$shipped/level007.map" "$shipped/$added"
echo $((levels + 1)) > "$shipped/world.txt"
launch grown --windowed
expect_started grown vertigon-windowed "$grown"
[ "$(cat "$grown/world.txt")" = $((levels + 1)) ] && cmp -s "$grown/$added" "$shipped/$added" ||
    fail "the untouched tower did not grow by the new level: $(cat "$WORK/grown.err")"
launch removed --windowed
expect_started removed vertigon-windowed "$tower"
[ ! -e "$tower/$top" ] && [ ! -e "$tower/$added" ] || fail "a level past the lowered count was copied in"
[ "$(cat "$WORK/removed.err")" = "vertigon: the shipped world.txt is newer than the one you changed; vertigon --reset-tower takes it, keeping your tower aside" ] ||
    fail "after the new release the start says: $(cat "$WORK/removed.err")"
grep -qxF "VERTIGON --RESET-TOWER TAKES THE WHOLE TOWER, KEEPING YOURS ASIDE" "$tower/news.txt" ||
    fail "the news for the title screen is: $(cat "$tower/news.txt")"
rm -rf "$shipped" && mkdir -p "$shipped" && cp -R "$SOURCE_DIR/data/." "$shipped/"

step "root is refused a HOME or data folder that belongs to another user"
mkdir -p "$WORK/foreign/home/.local/share" "$WORK/foreign/rootdata"
if [ "$(id -u)" = 0 ]; then
    # The owner's own starts below run as that user.
    owner=nobody
    OWNER_AS=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    chown -R nobody:nogroup "$WORK/foreign/home"
    # HOME | XDG_DATA_HOME ('-': unset) | the folder named in the refusal
    while IFS='|' read -r home xdg named; do
        data_setting=()
        [ "$xdg" = - ] || data_setting=(XDG_DATA_HOME="$WORK/foreign/$xdg")
        rm -f "$WORK/foreign/started.txt"
        (cd "$WORK/foreign" && exec env -u XDG_DATA_HOME HOME="$WORK/foreign/$home" STAND_IN_LOG="$WORK/foreign/started.txt" \
            "${data_setting[@]}" timeout "$LAUNCH_SECONDS" "$launcher" --windowed > "$WORK/foreign.out" 2> "$WORK/foreign.err")
        status=$?
        [ "$status" = 1 ] || fail "root with HOME=$home XDG_DATA_HOME=$xdg: status $status, not 1"
        grep -qF "refusing to run as root in $named, which belongs to nobody" "$WORK/foreign.err" ||
            fail "root with HOME=$home XDG_DATA_HOME=$xdg: $(cat "$WORK/foreign.err")"
        [ ! -e "$WORK/foreign/started.txt" ] || fail "root with HOME=$home XDG_DATA_HOME=$xdg: the game was started"
        [ -z "$(find "$WORK/foreign" -name vertigon)" ] || fail "root with HOME=$home XDG_DATA_HOME=$xdg: a tower was made"
    done <<EOF
home|-|the home folder $WORK/foreign/home
rootdata|home/.local/share|the data folder $WORK/foreign/home/.local/share
EOF
else
    # The refusal is root's alone; the owner's starts below still run, as this user.
    log "not run as root: the refusal is not tried (run the suite as root for it)"
    owner=$(id -un)
    OWNER_AS=()
fi

step "the owner of the home folder starts; their tower on a read-only disk still plays"
(cd "$WORK/foreign" && exec "${OWNER_AS[@]}" env -u XDG_DATA_HOME \
    HOME="$WORK/foreign/home" STAND_IN_LOG=/dev/null timeout "$LAUNCH_SECONDS" "$launcher" > "$WORK/foreign.out" 2> "$WORK/foreign.err") ||
    fail "the home folder's owner cannot start: $(cat "$WORK/foreign.err")"
[ "$(stat -c %U "$WORK/foreign/home/.local/share/vertigon/data/level007.map")" = "$owner" ] ||
    fail "the owner's tower is not theirs"
# Their tower on a read-only disk, with a link and a level gone: the game still starts, and
# one line each says what could not be renewed.
theirs="$WORK/foreign/home/.local/share/vertigon"
rm "$theirs/data/stone.png" "$theirs/data/level003.map"
chmod -R a-w "$theirs"
(cd "$WORK/foreign" && exec "${OWNER_AS[@]}" env -u XDG_DATA_HOME \
    HOME="$WORK/foreign/home" STAND_IN_LOG="$WORK/foreign/home/started.txt" timeout "$LAUNCH_SECONDS" "$launcher" \
    > "$WORK/foreign.out" 2> "$WORK/foreign.err") || fail "a read-only tower stops the game: $(cat "$WORK/foreign.err")"
[ -s "$WORK/foreign/home/started.txt" ] || fail "a read-only tower: the game was not started"
grep -qF "cannot write in $theirs/data; links to shipped files left as they were: 1" "$WORK/foreign.err" &&
    grep -qF "cannot write in $theirs/data; shipped levels left uncopied: 1" "$WORK/foreign.err" &&
    [ "$(grep -c . "$WORK/foreign.err")" = 2 ] || fail "a read-only tower: $(cat "$WORK/foreign.err")"
chmod -R u+w "$theirs"

step "several first starts at once all play the one tower that got made"
for round in 1 2 3; do
    pids=()
    for start in 1 2 3 4 5 6; do
        mkdir -p "$WORK/race$round/$start"
        (cd "$WORK/race$round/$start" && exec env -u XDG_DATA_HOME HOME="$WORK/race$round/home" \
            STAND_IN_LOG="$WORK/race$round/$start/started.txt" timeout "$LAUNCH_SECONDS" "$launcher" --windowed \
            > out.txt 2> err.txt) &
        pids+=($!)
    done
    tower="$WORK/race$round/home/.local/share/vertigon/data"
    for start in 1 2 3 4 5 6; do
        wait "${pids[$((start - 1))]}" || fail "round $round: start $start failed: $(cat "$WORK/race$round/$start/err.txt")"
        [ "$(sed -n 3p "$WORK/race$round/$start/started.txt")" = "$(readlink -f "$tower")" ] ||
            fail "round $round: start $start did not play $tower"
    done
    [ "$(cat "$WORK/race$round"/*/err.txt | grep -c "your tower is")" = 1 ] ||
        fail "round $round: not exactly one start made the tower: $(cat "$WORK/race$round"/*/err.txt)"
    [ "$(ls -A "$WORK/race$round/home/.local/share/vertigon")" = "$(printf 'data\nshipped-levels.sha256\nshipped-levels.told')" ] ||
        fail "round $round: left beside the tower: $(ls -A "$WORK/race$round/home/.local/share/vertigon")"
    diff -r "$shipped" "$tower" > /dev/null || fail "round $round: the tower is not the shipped one"
    expect_linked "$tower" "$shipped"
done

step "scratch folders of a cut-off start go once they are an hour old"
player="$WORK/whole/home/.local/share/vertigon"
tower="$player/data"
mkdir "$player/.data-copy.OLD1" "$player/.data-copy.NEW1"
echo 3 > "$player/.data-copy.OLD1/world.txt"
echo 3 > "$tower/.level003.map.renew-4242"
touch -d '61 minutes ago' "$player/.data-copy.OLD1" "$tower/.level003.map.renew-4242"
touch -d '50 minutes ago' "$player/.data-copy.NEW1"
launch whole --windowed
expect_started whole vertigon-windowed "$tower"
[ ! -e "$player/.data-copy.OLD1" ] || fail "the scratch folder of an hour ago is still there"
[ ! -e "$tower/.level003.map.renew-4242" ] || fail "the half-renewed level of an hour ago is still there"
[ -d "$player/.data-copy.NEW1" ] || fail "a scratch folder a start may still be filling was removed"

step "--tower on a new folder makes a tower to design from"
designs="$WORK/designs with space"
launch towers --windowed --tower "$designs/first"
expect_started towers vertigon-windowed "$designs/first"
new="$designs/first"
[ "$(cat "$new/world.txt")" = 9 ] || fail "the new world.txt says $(cat "$new/world.txt")"
[ "$(player_files "$new" | tr '\n' ' ')" = "level000.map level001.map level002.map level003.map level004.map level005.map level006.map level007.map level008.map world.txt " ] ||
    fail "the new tower holds $(ls "$new")"
expect_linked "$new" "$shipped" other
grep -qF "made a new tower in $new" "$WORK/towers.err" || fail "no line on the new tower: $(cat "$WORK/towers.err")"
# Levels 7 and 8: 16 x 16 cells, plain floor on the 5 x 5 cells around the axis (cell 8 holds
# x = 0), and on level 7 a booster at (10, 8), in the layout the editor saves; the others empty.
for level in 0 7 8; do
    file="$new/$(printf 'level%03d.map' "$level")"
    awk -v level="$level" '
        NR == 1 { if ($0 != "16 16 2") bad = "header " $0; next }
        NR <= 17 || (NR >= 19 && NR <= 34) {
            if (substr($0, length($0)) != " ") bad = "line " NR " does not end with a space"
            for (x = 1; x <= NF; x++) {
                z = NR <= 17 ? NR - 2 : NR - 19
                floor = NR <= 17 && level >= 7 && x - 1 >= 6 && x - 1 <= 10 && z >= 6 && z <= 10
                booster = NR > 17 && level == 7 && x - 1 == 10 && z == 8
                if ($x != (floor || booster ? 1 : 0)) bad = "cell (" x - 1 ", " z ") of line " NR " is " $x
                cells++
            }
            next
        }
        (NR == 18 || NR == 35) && $0 == "" { next }
        { bad = "line " NR ": " $0 }
        END { if (!bad && cells != 512) bad = cells " cells"; if (bad) { print bad; exit 1 } }' "$file" ||
        fail "$file is not the level (with floors on levels 7 and 8, a booster on 7) it should be"
done
# The game's own check finds the climb: the start lands on level 7, the booster leads to the top.
if [ -x "$BUILD_DIR/vertigon-check" ]; then
    "$BUILD_DIR/vertigon-check" "$new" > "$WORK/check.txt" 2>&1
    grep -qF "lands on level 7 at (8, 8); booster at (10, 8) up to level 8 at (10, 8)" "$WORK/check.txt" ||
        fail "the check does not climb the new tower from level 7 to 8: $(cat "$WORK/check.txt")"
fi
# An empty folder is taken over the same way; a file, or a folder with no world.txt, is refused.
mkdir "$designs/empty"
launch towers --tower="$designs/empty"
expect_started towers vertigon "$designs/empty"
[ "$(cat "$designs/empty/world.txt")" = 9 ] || fail "the empty folder was not made a tower"
mkdir "$designs/notes" && echo "a note" > "$designs/notes/todo.txt"
echo "a file" > "$designs/file"
# target | the refusal
while IFS='|' read -r target refusal; do
    launch towers --tower "$designs/$target"
    [ "$STATUS" = 1 ] && [ ! -e "$WORK/towers/started.txt" ] || fail "--tower $target: status $STATUS"
    grep -qF "$designs/$target $refusal" "$WORK/towers.err" || fail "--tower $target: $(cat "$WORK/towers.err")"
done <<'EOF'
notes|holds no world.txt, so it is not a tower
file|is not a folder
EOF
[ "$(ls -A "$designs/notes")" = todo.txt ] || fail "the folder that is no tower was changed"
# The towers played are listed for the title screen's Towers page, each once, the refused
# ones not; and the game knows the launcher that starts it again on another, and is handed
# --edit, as the Towers page asks for a tower to edit.
launch towers --windowed --edit --tower "$designs/first"
expect_started towers vertigon-windowed "$designs/first"
listed="$WORK/towers/home/.local/share/vertigon/towers.list"
[ "$(cat "$listed")" = "$(printf '%s\n' "$designs/first" "$designs/empty")" ] ||
    fail "the list of towers holds: $(cat "$listed")"
[ "$(sed -n 4p "$WORK/towers/started.txt")" = "$(readlink -f "$launcher")" ] ||
    fail "the game is told the launcher is '$(sed -n 4p "$WORK/towers/started.txt")'"
[ "$(sed -n 5p "$WORK/towers/started.txt")" = --edit ] || fail "the game got '$(sed -n 5p "$WORK/towers/started.txt")', not --edit"

step "--tower in the usage; without a folder, or with --reset-tower, it is refused"
launch towers --help
[ "$STATUS" = 0 ] && grep -q -- "--tower DIR" "$WORK/towers.out" || fail "--help does not tell of --tower DIR"
# options ('' stands for an empty argument) | the complaint
while IFS='|' read -r options complaint; do
    read -r -a arguments <<< "$options"
    arguments=("${arguments[@]/#\'\'/}")
    launch towers "${arguments[@]}"
    [ "$STATUS" = 2 ] && [ ! -e "$WORK/towers/started.txt" ] || fail "'vertigon $options': status $STATUS"
    grep -qF -- "$complaint" "$WORK/towers.err" && grep -q -- "--tower DIR" "$WORK/towers.err" ||
        fail "'vertigon $options': $(cat "$WORK/towers.err")"
done <<'EOF'
--tower|--tower needs the folder of a tower
--windowed --tower ''|--tower needs the folder of a tower
--tower=|--tower needs the folder of a tower
--reset-tower --tower somewhere|--reset-tower renews your own tower; it does not go with --tower
EOF
[ ! -e "$WORK/towers/somewhere" ] || fail "a refused --tower made its folder"

step "--tower on an existing tower plays it, renews its links and leaves its files alone"
own="$WORK/own tower"
cp -R "$SOURCE_DIR/data" "$own"
echo "my own stone" > "$own/stone.png"
rm "$own/ice.png" && ln -s /nowhere/ice.png "$own/ice.png"
rm "$own/tower.jpg"
echo "my records" > "$own/records.txt"
cp -R "$own" "$WORK/own-before"
launch towers --windowed --basic --tower "$own"
expect_started towers vertigon-windowed-basic "$own"
[ "$(cat "$own/stone.png")" = "my own stone" ] || fail "the tower's own texture was replaced"
[ "$(readlink "$own/ice.png")" = "$(readlink -f "$shipped")/ice.png" ] || fail "the tower's link was not renewed"
[ "$(readlink "$own/tower.jpg")" = "$(readlink -f "$shipped")/tower.jpg" ] || fail "the missing asset was not linked"
for name in $(player_files "$own") records.txt; do
    cmp -s "$own/$name" "$WORK/own-before/$name" || fail "the tower's $name changed"
done
[ ! -s "$WORK/towers.err" ] || fail "playing an existing tower says: $(cat "$WORK/towers.err")"
# The player's own tower is untouched by all this.
[ ! -e "$WORK/towers/home/.local/share/vertigon/data" ] || fail "--tower made the player's own tower"

step "a world.txt or a record that is a named pipe is refused at once, with a line"
launch piped --windowed
player="$WORK/piped/home/.local/share/vertigon"
rm "$player/data/world.txt"
mkfifo "$player/data/world.txt"
launch piped --windowed
[ "$STATUS" = 1 ] || fail "a named pipe for world.txt: status $STATUS, not 1: $(cat "$WORK/piped.err")"
[ "$(cat "$WORK/piped.err")" = "vertigon: $player/data/world.txt is a named pipe, not a file: the game reads the level count of the tower there" ] ||
    fail "a named pipe for world.txt: $(cat "$WORK/piped.err")"
[ -p "$player/data/world.txt" ] && [ ! -e "$WORK/piped/started.txt" ] || fail "a named pipe for world.txt: it was replaced or played"
rm "$player/data/world.txt" "$player/shipped-levels.sha256"
cp "$shipped/world.txt" "$player/data/world.txt"
mkfifo "$player/shipped-levels.sha256"
launch piped --windowed
expect_started piped vertigon-windowed "$player/data"
[ "$(cat "$WORK/piped.err")" = "vertigon: $player/shipped-levels.sha256 is a named pipe, not a file; it is left as it is, and levels you have not changed may not follow the next release" ] ||
    fail "a named pipe for the record: $(cat "$WORK/piped.err")"
[ -p "$player/shipped-levels.sha256" ] || fail "the record's named pipe was replaced"
# A record of 300,000 lines reads at once, and is written back as the shipped levels' alone.
rm "$player/shipped-levels.sha256"
for ((line = 0; line < 300000; line++)); do
    printf '%064d  level%06d.map\n' "$line" "$line"
done > "$player/shipped-levels.sha256"
launch piped --windowed
expect_started piped vertigon-windowed "$player/data"
[ "$(wc -l < "$player/shipped-levels.sha256")" = "$(player_files "$shipped" | wc -l)" ] ||
    fail "the huge record was written back with $(wc -l < "$player/shipped-levels.sha256") lines"

step "a HOME with a backslash and a line break: the record reads back, nothing is said twice"
odd_home="$WORK/odd/a\\b"$'\n'"c"
mkdir -p "$odd_home"
for start in 1 2; do
    (cd "$WORK/odd" && exec env -u XDG_DATA_HOME HOME="$odd_home" STAND_IN_LOG="$WORK/odd/started.txt" \
        timeout "$LAUNCH_SECONDS" "$launcher" --windowed > "$WORK/odd.out" 2> "$WORK/odd.err") ||
        fail "a HOME with a backslash and a line break, start $start: $(cat "$WORK/odd.err")"
done
[ ! -s "$WORK/odd.err" ] || fail "the second start with an odd HOME says: $(cat "$WORK/odd.err")"
record="$odd_home/.local/share/vertigon/shipped-levels.sha256"
while read -r sum name; do
    [ "$sum" = "$(sha256sum < "$shipped/$name" | cut -d' ' -f1)" ] || fail "the record holds '$sum' for $name"
done < "$record"
[ "$(wc -l < "$record")" = "$(player_files "$shipped" | wc -l)" ] && ! grep -qv '^[0-9a-f]\{64\}  [a-z0-9.]*$' "$record" ||
    fail "the record with an odd HOME: $(head -3 "$record")"

step "the shipped tower is never written into, as any user"
before_shipped=$(cd "$shipped" && find . -printf '%y %p %l\n' | sort && sha256sum -- * 2>/dev/null)
launch intoshipped --windowed
player="$WORK/intoshipped/home/.local/share/vertigon"
mv "$player/data" "$player/data-mine"
ln -s "$shipped" "$player/data"
launch intoshipped --windowed
[ "$STATUS" = 1 ] && grep -qF "your tower $player/data leads into the shipped tower $(readlink -f "$shipped"), which must stay as it is" "$WORK/intoshipped.err" ||
    fail "data as a link to the shipped tower ($(id -un)): status $STATUS: $(cat "$WORK/intoshipped.err")"
launch intoshipped --windowed --tower "$shipped"
[ "$STATUS" = 1 ] && grep -qF "leads into the shipped tower" "$WORK/intoshipped.err" ||
    fail "--tower on the shipped tower ($(id -un)): status $STATUS: $(cat "$WORK/intoshipped.err")"
[ "$(cd "$shipped" && find . -printf '%y %p %l\n' | sort && sha256sum -- * 2>/dev/null)" = "$before_shipped" ] ||
    fail "the shipped tower changed"
# --reset-tower sets the link aside without following it.
launch intoshipped --windowed --reset-tower
expect_started intoshipped vertigon-windowed "$player/data"
[ ! -L "$player/data" ] || fail "--reset-tower left the link to the shipped tower"
[ "$(cd "$shipped" && find . -printf '%y %p %l\n' | sort && sha256sum -- * 2>/dev/null)" = "$before_shipped" ] ||
    fail "the shipped tower changed on --reset-tower"

step "started with sh, the launcher says to run it as a program"
for shell in sh dash; do
    command -v "$shell" > /dev/null || continue
    (cd "$WORK" && env HOME="$WORK/sh-home" "$shell" "$launcher" --windowed > "$WORK/sh.out" 2> "$WORK/sh.err")
    status=$?
    [ "$status" = 2 ] && [ "$(cat "$WORK/sh.err")" = "$launcher: this is a bash script: run it as a program (vertigon, or ./vertigon), not with sh" ] ||
        fail "$shell $launcher: status $status: $(cat "$WORK/sh.err")"
    [ ! -e "$WORK/sh-home" ] || fail "$shell $launcher made a tower"
done

step "the launcher reads world.txt's level count by the game's own table"
(
    # The launcher's own reader, as installed; whitespace is tried in a UTF-8 locale, where
    # an ideographic space is whitespace to the shell but not to the game.
    eval "$(sed -n -e '/^MAX_LEVELS=/p' -e '/^player_level_count() {/,/^}/p' "$launcher")"
    declare -F player_level_count > /dev/null || fail "no player_level_count in the launcher"
    export LC_ALL=C.UTF-8
    tower="$WORK/counts"
    mkdir -p "$tower"
    rows=0
    while IFS= read -r line; do
        case "$line" in '#'* | '') continue ;; esac
        expected=${line%% | *}
        printf '%b' "${line#* | }" > "$tower/world.txt"
        got=$(player_level_count)
        [ "$got" = "$expected" ] || fail "world.txt '${line#* | }' gives $got levels to the launcher, $expected to the game"
        rows=$((rows + 1))
    done < "$SOURCE_DIR/tests/world/level_counts.txt"
    [ "$rows" -gt 10 ] || fail "the count table has $rows rows"
) || exit 1
step "a tower file is taken in by the game program, then played with the verdict on the title screen"
imported="$WORK/imports/home/.local/share/vertigon/towers/Lookout"
mkdir -p "$imported"
cp "$SOURCE_DIR/data/world.txt" "$SOURCE_DIR"/data/level*.map "$imported/"
export STAND_IN_IMPORTED="$imported"
launch imports --windowed "$WORK/lookout.vtower"
expect_started imports vertigon-windowed "$imported"
[ "$(sed -n 5p "$WORK/imports/started.txt")" = '--notice imported "Lookout": the tower is sound' ] ||
    fail "the game got '$(sed -n 5p "$WORK/imports/started.txt")', not the verdict"
grep -qF 'imported "Lookout": the tower is sound' "$WORK/imports.err" || fail "the launcher does not say the verdict"
expect_linked "$imported" "$shipped" other
unset STAND_IN_IMPORTED
launch imports --import "$WORK/bad.vtower"
expect_started imports vertigon "$WORK/imports/home/.local/share/vertigon/data"
[ "$(sed -n 5p "$WORK/imports/started.txt")" = "--notice refused $WORK/bad.vtower: it is not a tower file" ] ||
    fail "the game got '$(sed -n 5p "$WORK/imports/started.txt")', not the refusal"
launch imports --force --export-tower "$imported" "my tower.vtower"
[ "$STATUS" = 0 ] && [ "$(sed -n 5p "$WORK/imports/started.txt")" = "--export-tower $imported my tower.vtower --force" ] ||
    fail "--export-tower is not handed to the game program as it is: status $STATUS, $(sed -n 5p "$WORK/imports/started.txt")"
launch imports --force
[ "$STATUS" = 2 ] && grep -qF -- "--force goes with --export-tower" "$WORK/imports.err" ||
    fail "--force alone: status $STATUS, $(cat "$WORK/imports.err")"
launch imports --import "$WORK/lookout.vtower" --tower "$imported"
[ "$STATUS" = 2 ] && grep -qF -- "--import takes a tower file in on its own" "$WORK/imports.err" ||
    fail "--import with --tower: status $STATUS, $(cat "$WORK/imports.err")"

rm -rf "$WORK"
log PASS
