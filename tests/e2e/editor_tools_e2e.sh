#!/usr/bin/env bash
# The editor's tools build a tower without a text editor: from a tower of one 11 x 11 level,
# Ctrl-N adds an empty level 1 above it, Ctrl with the arrows grows it to 15 x 13, Shift and
# a left drag fill a rectangle with ice, Shift and a right drag select part of it, Ctrl-C
# and Ctrl-V paste it elsewhere, and Ctrl-S writes world.txt and level001.map. After a
# restart the game reads both levels, and the files hold every cell. Then F7 on a tower
# whose level 0 has a booster under a hole of level 1: a red marker on the booster's cell.
#
# Where the mouse points: the editor camera stands 990 above the edited level's floor at
# x = 200, z = 0, so cell_pixel (lib.sh) gives the pixel of a cell of any level edited,
# with LEVEL_W and LEVEL_D set to that level's size.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

wait_file() {
    local i
    for i in $(seq 1 100); do
        "$@" && return 0
        sleep 0.2
    done
    return 1
}

# value FILE LAYER X Z: the code of a cell in a level file.
value() {
    awk -v layer="$2" -v x="$3" -v z="$4" 'NR == 1 { w = $1; d = $2; next }
        { for (i = 1; i <= NF; i++) { if (n == 3 - 3 + layer * w * d + z * w + x) { print $i; exit } n++ } }' "$1"
}

# drag BUTTON X0 Z0 X1 Z1: Shift and the button held from one cell to another.
shift_drag() {
    focus_game
    x xdotool mousemove --window "$GAME_WIN" $(cell_pixel "$2" "$3") || fail "mouse"
    x xdotool keydown shift || fail "shift"
    sleep 0.3
    x xdotool mousedown "$1" && sleep 0.05 &&
        x xdotool mousemove --window "$GAME_WIN" $(cell_pixel "$4" "$5") && sleep 0.4 &&
        x xdotool mouseup "$1" || fail "could not drag with button $1"
    sleep 0.3
    x xdotool keyup shift || fail "shift"
}

has_status() { [ -n "$(status_floor "$1")" ]; }
editing_level() { [ "$(line_number "$2" -100 90 300 "$WHITE")" = "$1" ]; }

run="$WORK/run"
data="$run/data"
fixture_tower "$run" solid
rm -f "$data"/level00[1-7].map
echo 1 > "$data/world.txt"

start_game "$(program vertigon-windowed)" "$run"
wait_for 60 "the first frame" has_status

step "Ctrl-E, Ctrl-N: a new level 1 above level 0"
open_editor
wait_for 20 "the editor overlay" shows_editor
press ctrl+n
wait_for 20 "'Editing level 1'" editing_level 1

step "Ctrl-Right twice and Ctrl-Up once: level 1 grows to 15 x 13"
press ctrl+Right ctrl+Right ctrl+Up
LEVEL_W=15
LEVEL_D=13

step "Shift and a left drag fill cells (2, 2) to (5, 4) with ice"
press Insert Insert
wait_for 20 "'Current tile 2'" current_tile_is 2
shift_drag 1 2 2 5 4

step "Shift and a right drag select (2, 2) to (3, 3); Ctrl-C, and Ctrl-V at (12, 10)"
shift_drag 3 2 2 3 3
press ctrl+c
mouse_to $(cell_pixel 12 10)
sleep 0.5
press ctrl+v

step "Ctrl-S writes the tower of two levels"
press ctrl+s
wait_file test -f "$data/level001.map" || fail "Ctrl-S wrote no level001.map"
wait_file grep -qx 2 "$data/world.txt" || fail "world.txt does not say 2 levels: $(cat "$data/world.txt")"
sleep 1
shot saved > /dev/null

step "restart: the game reads both levels"
press Escape
wait_for 20 "the game without the editor overlay" shows_no_editor
quit_from_play
expect_exit_status 0 "Escape while playing"
expect_no_sanitizer_report
start_game "$(program vertigon-windowed)" "$run"
wait_for 60 "the first frame" has_status
open_editor
wait_for 20 "the editor overlay" shows_editor
# The start lies above the two levels: the editor opens on the top one.
wait_for 20 "'Editing level 1' after the restart" editing_level 1
press Page_Up
wait_for 20 "'Editing level 0': two levels, wrapping" editing_level 0

step "the files hold every cell"
[ "$(head -n 1 "$data/level001.map")" = "15 13 2" ] ||
    fail "level001.map is not 15 x 13: $(head -n 1 "$data/level001.map")"
for z in $(seq 0 12); do
    for xx in $(seq 0 14); do
        want=0
        [ "$xx" -ge 2 ] && [ "$xx" -le 5 ] && [ "$z" -ge 2 ] && [ "$z" -le 4 ] && want=2
        [ "$xx" -ge 12 ] && [ "$xx" -le 13 ] && [ "$z" -ge 10 ] && [ "$z" -le 11 ] && want=2
        got=$(value "$data/level001.map" 0 "$xx" "$z")
        [ "$got" = "$want" ] || fail "level001.map cell ($xx, $z) holds $got, not $want"
    done
done
cmp -s "$data/level000.map" <(fixture_level /dev/stdout 11 11 frame) ||
    fail "level000.map changed"
press Escape
wait_for 20 "the game without the editor overlay" shows_no_editor
quit_from_play
expect_exit_status 0 "Escape while playing"

step "F7 on a tower with a booster under a hole: a red marker on the booster's cell"
run2="$WORK/check"
fixture_tower "$run2" solid
rm -f "$run2/data"/level00[2-7].map
echo 2 > "$run2/data/world.txt"
fixture_level "$run2/data/level000.map" 11 11 solid
fixture_level "$run2/data/level001.map" 11 11 hole
# A booster on cell (5, 5), under the hole of level 1 around the tower's axis; cell (1, 9)
# is a hole, where no marker can be: the player can reach every floor cell of level 0, and
# the only booster leads nowhere, so the check finds every one of them.
awk 'function row() { line = ""; for (i = 1; i <= NF; i++) line = line $i " "; print line }
    NR == 1 + 9 + 1 { $2 = 0; row(); next }
    NR == 1 + 11 + 1 + 5 + 1 { $6 = 1; row(); next }
    { print }' \
    "$run2/data/level000.map" > "$WORK/booster.map" && mv "$WORK/booster.map" "$run2/data/level000.map"
[ "$(value "$run2/data/level000.map" 1 5 5)" = 1 ] && [ "$(value "$run2/data/level000.map" 0 1 9)" = 0 ] ||
    fail "the fixture has no booster at (5, 5) or no hole at (1, 9)"
LEVEL_W=11
LEVEL_D=11
start_game "$(program vertigon-windowed)" "$run2"
wait_for 60 "the first frame" has_status
open_editor
wait_for 20 "the editor overlay" shows_editor
press Next
wait_for 20 "'Editing level 0', down from the top level" editing_level 0
mouse_to 10 700
press F7
marker_on_booster() {
    local px py
    read -r px py <<< "$(cell_pixel 5 5)"
    convert "$1" -crop "9x9+$((px - 4))+$((py - 4))" +repage -depth 8 txt:- | grep -q "(255,0,0)"
}
wait_for 30 "a red marker on the booster's cell (5, 5)" marker_on_booster
marker_shot=$LAST_SHOT
log "marker picture: $marker_shot"
marker_off_booster() {
    local px py
    read -r px py <<< "$(cell_pixel 1 9)"
    ! convert "$1" -crop "9x9+$((px - 4))+$((py - 4))" +repage -depth 8 txt:- | grep -q "(255,0,0)"
}
marker_off_booster "$marker_shot" || fail "a red marker on cell (1, 9), where the check finds nothing"
press Escape
wait_for 20 "the game without the editor overlay" shows_no_editor
quit_from_play
expect_exit_status 0 "Escape while playing"
expect_no_sanitizer_report
pass
