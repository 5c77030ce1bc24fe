#!/usr/bin/env bash
# The editor never loses a painted cell: with an unsaved edit, Escape does not leave but shows
# the warning on the notice line under the overlay (yellow) and the editor stays; Ctrl-S saves,
# the notice line says so (green) and Escape then leaves at once. In a second stay an edit left
# with Escape, Escape (past the warning) is kept in a time-stamped recovery copy
# (data/recovery/level000.map.YYYYMMDD-HHMMSS) in the canonical layout, and the game says on
# standard error where it is.
#
# Where the mouse points: see editor_e2e.sh; the editor camera stands at (200, 990, 0) on both
# stays, pitched 80 degrees down toward -z, and level 0 is 11 x 11 cells.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

LEVEL_W=11
LEVEL_D=11

shows_saved() { shows_editor "$1" && has_text "$1" -100 "$NOTICE_Y" 400 "$NOTICE_GREEN" && no_text "$1" -100 "$NOTICE_Y" 700 "$NOTICE_YELLOW"; }

run="$WORK/run"
data="$run/data"
fixture_tower "$run" solid
cp "$data/level000.map" "$WORK/original-level000.map"
[ "$(tile_at "$data/level000.map" 7 4)" = 0 ] || fail "the fixture's cell (7, 4) is not empty"

start_game "$(program vertigon-windowed)" "$run"
wait_for 60 "the first frame (status line 'Floor: 7')" floor_is 7

step "paint tile 1 on cell (7, 4); Escape warns and the editor stays"
open_editor
wait_for 20 "the editor overlay" shows_editor
editor_down_to_level_0 7
press Insert
wait_for 20 "'Current tile 1'" current_tile_is 1
point_at 7 4
click 1
press Escape
wait_for 20 "the unsaved-changes warning on the notice line, the editor still open" shows_notice_warning
sleep 1
LAST_SHOT=$(shot "still-editing") || exit 1
shows_editor "$LAST_SHOT" || fail "the first Escape left the editor ($LAST_SHOT)"
cmp -s "$data/level000.map" "$WORK/original-level000.map" || fail "level000.map changed before Ctrl-S"
[ ! -e "$data/recovery" ] || fail "a recovery copy was written although the editor was not left"

step "Ctrl-S saves and the notice line says so; Escape then leaves"
press ctrl+s
wait_for 20 "the notice that every level was saved" shows_saved
[ "$(tile_at "$data/level000.map" 7 4)" = 1 ] || fail "level000.map does not hold tile 1 on cell (7, 4) after Ctrl-S"
cp "$data/level000.map" "$WORK/saved-level000.map"
press Escape
wait_for 20 "the game without the editor overlay" shows_no_editor
[ ! -e "$data/recovery" ] || fail "a recovery copy was written although every edit was saved"

step "paint tile 2 on cell (5, 6); Escape, Escape leaves and keeps the edit in the recovery folder"
open_editor
wait_for 20 "the editor overlay" shows_editor
editor_down_to_level_0 7
press Insert
wait_for 20 "'Current tile 2'" current_tile_is 2
point_at 5 6
click 1
press Escape
wait_for 20 "the unsaved-changes warning" shows_notice_warning
press Escape
wait_for 20 "the game without the editor overlay" shows_no_editor
game_running || fail "leaving the editor ended the program"
shopt -s nullglob
copies=("$data"/recovery/level000.map.[0-9]*)
shopt -u nullglob
[ "${#copies[@]}" = 1 ] || fail "${#copies[@]} recovery copies of level 0, not one"
recovered=${copies[0]}
[[ "$(basename "$recovered")" =~ ^level000\.map\.[0-9]{8}-[0-9]{6}$ ]] || fail "the copy's name $recovered has no time stamp"
[ "$(tile_at "$recovered" 5 6)" = 2 ] || fail "the recovery copy does not hold the painted tile 2 on cell (5, 6)"
[ "$(tile_at "$recovered" 7 4)" = 1 ] || fail "the recovery copy lost the saved tile on cell (7, 4)"
# The copy is the level in the canonical layout: the saved file with one value changed.
changed=$(paste -d ' ' <(tr -s ' \n' '\n\n' < "$WORK/saved-level000.map") <(tr -s ' \n' '\n\n' < "$recovered") |
    awk '$1 != $2' | wc -l)
[ "$changed" = 1 ] || fail "the recovery copy differs from the saved level in $changed values, not one"
[ "$(wc -l < "$recovered")" = "$(wc -l < "$WORK/saved-level000.map")" ] || fail "the recovery copy is not in the canonical layout"
cmp -s "$data/level000.map" "$WORK/saved-level000.map" || fail "leaving without saving changed level000.map"
[ "$(ls "$data/recovery" | wc -l)" = 1 ] || fail "the recovery folder holds more than the copy of level 0"
grep -q "unsaved edits kept in data/recovery/level000.map\." "$GAME_RUN/stderr.txt" ||
    fail "standard error does not say where the unsaved edits are"

step "the pause menu quits"
quit_from_play
expect_exit_status 0 "Escape while playing"
expect_no_sanitizer_report
pass
