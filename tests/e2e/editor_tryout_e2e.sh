#!/usr/bin/env bash
# F5 tries out what is on screen. Tile 1 is painted on cell (7, 4) of level 0, a hole in the
# level's file, and F5 over it starts play there without saving: the player lands on the
# painted cell (floor 0), which only the editor's levels in memory hold. Walking off it, the
# player falls past the tower and dies; Ctrl-E then brings the editor back as it was: the
# painted tile is still there (the picker finds it), Ctrl-Z takes it back (the picker finds
# the hole again), and not one file of the tower changed: no level, no world file, no
# recovery copy.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

LEVEL_W=11
LEVEL_D=11

run="$WORK/run"
data="$run/data"
fixture_tower "$run" solid
[ "$(tile_at "$data/level000.map" 7 4)" = 0 ] || fail "the fixture's cell (7, 4) is not empty"
cp -a "$data" "$WORK/original"

start_game "$(program vertigon-windowed)" "$run"
wait_for 60 "the first frame (status line 'Floor: 7')" floor_is 7

step "paint tile 1 on the hole (7, 4) of level 0 and try it out with F5, unsaved"
paint_first_tile 7 4
press F5
wait_for 30 "the player standing on the painted cell of level 0" landed_on 0
shows_no_editor "$LAST_SHOT" || fail "the editor overlay is still drawn in the try-out ($LAST_SHOT)"

step "walk off the painted cell and die"
hold Up 1.5
wait_for 90 "YOU'RE DEAD! after the fall off the painted cell" shows_dead

step "Ctrl-E brings the editor back with the unsaved edit"
press ctrl+e
wait_for 20 "the editor overlay" shows_editor
point_at 7 4
# The picker (right button) shows what the cell holds: move on to tile 2, pick, and the
# current tile is the painted 1 again.
press Insert
wait_for 20 "'Current tile 2'" current_tile_is 2
click 3
wait_for 20 "'Current tile 1' picked from the painted cell" current_tile_is 1

step "Ctrl-Z takes the edit back"
press ctrl+z
click 3
wait_for 20 "'Current tile 0' picked from the cell the undo emptied" current_tile_is 0

step "no file of the tower changed (the climb ended by the editor is kept in replays/, no part of the tower)"
diff -r -x replays "$WORK/original" "$data" > "$WORK/changes.txt" ||
    fail "the try-out changed the tower's files: $(head -5 "$WORK/changes.txt")"

# Nothing is left unsaved, so Escape leaves at once, and the pause menu ends the game.
press Escape
wait_for 20 "the game without the editor overlay" shows_no_editor
quit_from_play
expect_exit_status 0 "Quit the game in play after the try-out"
expect_no_sanitizer_report
pass
