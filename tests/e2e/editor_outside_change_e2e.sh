#!/usr/bin/env bash
# Ctrl-S never overwrites a level file changed on disk while the editor holds the level: a
# tile is painted on cell (7, 4) of level 0, then the file is changed from outside (as a text
# editor or a checkout would); Ctrl-S leaves the outside change in the file, writes the
# editor's level to a time-stamped recovery copy, and says so on the notice line in yellow.
# A level never painted (level 3, also changed from outside) is not written at all.
#
# Where the mouse points: see editor_e2e.sh; level 0 is 11 x 11 cells.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

LEVEL_W=11
LEVEL_D=11


run="$WORK/run"
data="$run/data"
fixture_tower "$run" solid
[ "$(tile_at "$data/level000.map" 7 4)" = 0 ] || fail "the fixture's cell (7, 4) is not empty"

start_game "$(program vertigon-windowed)" "$run"
wait_for 60 "the first frame (status line 'Floor: 7')" floor_is 7

step "paint tile 1 on cell (7, 4) of level 0"
paint_first_tile 7 4

step "change level 0 and level 3 from outside, then Ctrl-S"
# The outside change: level 0 becomes solid floor, with no save point.
fixture_level "$WORK/outside-level000.map" 11 11 solid
cp "$WORK/outside-level000.map" "$data/level000.map"
fixture_level "$WORK/outside-level003.map" 21 21 solid
cp "$WORK/outside-level003.map" "$data/level003.map"
press ctrl+s
wait_for 20 "the notice that level 0 was not saved" shows_notice_warning

cmp -s "$data/level000.map" "$WORK/outside-level000.map" || fail "Ctrl-S overwrote the outside change of level000.map"
cmp -s "$data/level003.map" "$WORK/outside-level003.map" || fail "Ctrl-S wrote level003.map, which was never painted"
shopt -s nullglob
copies=("$data"/recovery/level000.map.[0-9]*)
shopt -u nullglob
[ "${#copies[@]}" = 1 ] || fail "${#copies[@]} recovery copies of level 0, not one: $(ls "$data/recovery" 2>&1)"
[[ "$(basename "${copies[0]}")" =~ ^level000\.map\.[0-9]{8}-[0-9]{6}$ ]] || fail "the copy's name ${copies[0]} has no time stamp"
[ "$(tile_at "${copies[0]}" 7 4)" = 1 ] || fail "the recovery copy does not hold the painted tile 1 on cell (7, 4)"
[ "$(tile_at "${copies[0]}" 5 5)" = 0 ] || fail "the recovery copy is not the editor's level 0 (its middle is a hole)"
grep -q "data/level000.map: nothing saved, the file changed on disk since it was read" "$GAME_RUN/stderr.txt" ||
    fail "standard error does not say why nothing was saved"
grep -q "data/level000.map: unsaved edits kept in data/recovery/level000.map\." "$GAME_RUN/stderr.txt" ||
    fail "standard error does not say where the edits went"
ls "$data/recovery" | grep -q level003 && fail "a recovery copy of level 3, which was never painted"

step "Escape twice leaves, the pause menu quits; the outside change is still there"
press Escape
sleep 0.5
press Escape
wait_for 20 "the game without the editor overlay" shows_no_editor
quit_from_play
expect_exit_status 0 "Escape while playing"
cmp -s "$data/level000.map" "$WORK/outside-level000.map" || fail "leaving the editor changed level000.map"
expect_no_sanitizer_report
pass
