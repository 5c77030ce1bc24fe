#!/usr/bin/env bash
# The level editor: Ctrl-E opens it (white overlay lines at the top-left, the mouse cursor
# shown); the mouse picks a cell of level 0, whose column and row the overlay's last line
# gives; the left button paints the current tile there and Ctrl-S writes the levels back in
# the canonical layout, with exactly the painted value changed. A second edit left without
# Ctrl-S (Escape twice: the first one only warns) is gone once the editor has been left (which
# keeps the game running) and entered again.
#
# Where the mouse points: entered for the first time, the editor camera stands at
# (200, 990, 0), pitched 80 degrees down toward -z, with a vertical field of view of 70 degrees
# and the window's aspect 1024/768. Level 0 (11 x 11 cells here) lies on y = 0 and its cell
# (x, z) has its centre at ((x - 11/2) * 100, 0, (z - 11/2) * 100). cell_pixel (lib.sh) projects a cell
# centre into the window, so the mouse lands in the middle of the cell, far from its edges.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

LEVEL_W=11
LEVEL_D=11

# The notice line under the overlay (overlay y = 50) in the warning's yellow.
shows_warning() { has_text "$1" -100 50 700 "255 255 0"; }

cursor_pixels() {
    xhelper cursor || fail "cannot read the cursor image"
}

# cell_shows_tile X Z FILE: the centre of cell (X, Z) of level 0 is not the black of a hole.
cell_shows_tile() {
    local px py
    read -r px py <<< "$(cell_pixel "$1" "$2")"
    convert "$3" -format '%[fx:int(255 * (p{'"$px,$py"'}.r + p{'"$px,$py"'}.g + p{'"$px,$py"'}.b))]' info: |
        awk '{ exit !($1 > 30) }'
}
# has_text_at_notice "R G B" FILE: the editor's notice line in that colour.
has_text_at_notice() { has_text "$2" -100 "$NOTICE_Y" 700 "$1"; }

# paint X Z: the left button on the hole of cell (X, Z), under the mouse already, and waits
# until the cell shows the tile, with the mouse away from it (the editor draws the current tile
# under the mouse) and then back. The game acts on a click in the frame after it, but on a key
# at once, so a key pressed before that frame (Ctrl-S, Insert) would act first: on a busy
# machine one frame takes long enough for that.
paint() {
    click 1
    mouse_to $((WIN_W * 3 / 4)) $((WIN_H * 6 / 7))
    wait_for 20 "the tile painted on cell ($1 $2)" cell_shows_tile "$1" "$2"
    point_at "$1" "$2"
}

# wait_file_change FILE REFERENCE: waits (20 s at most) until FILE differs from REFERENCE.
wait_file_change() {
    local i
    for i in $(seq 1 100); do
        cmp -s "$1" "$2" || return 0
        sleep 0.2
    done
    fail "$1 was not written"
}

run="$WORK/run"
data="$run/data"
fixture_tower "$run" solid
mkdir -p "$WORK/original" "$WORK/first-save"
cp "$data"/level*.map "$WORK/original/"

start_game "$(program vertigon-windowed)" "$run"
wait_for 60 "the first frame (status line 'Floor: 7')" floor_is 7
mouse_to 512 384
sleep 0.5
[ "$(cursor_pixels)" = 0 ] || fail "the mouse cursor is visible over the game window outside the editor"

step "Ctrl-E opens the editor"
open_editor
wait_for 20 "the editor overlay" shows_editor
[ "$(line_number "$LAST_SHOT" -100 90 300 "$WHITE")" = 7 ] ||
    fail "the overlay does not read 'Editing level 7', the start's level ($LAST_SHOT)"
editor_down_to_level_0 7
current_tile_is 0 "$LAST_SHOT" || fail "the overlay does not read 'Current tile 0' ($LAST_SHOT)"
[ "$(cursor_pixels)" -gt 0 ] || fail "the mouse cursor is not shown in the editor"

step "paint tile 1 on the empty cell (7, 4) and save with Ctrl-S"
press Insert
wait_for 20 "'Current tile 1'" current_tile_is 1
point_at 7 4
paint 7 4
press ctrl+s
wait_file_change "$data/level000.map" "$WORK/original/level000.map"
sleep 1
# The expected file: the original, canonical, with the one value of layer 0, row 4, column 7
# changed to 1 (three header numbers, then the tile layer row by row: the value number
# 4 + 4 * width + 7, counting from 1).
awk -v want=$((4 + 4 * LEVEL_W + 7)) '{
        line = ""
        for (i = 1; i <= NF; i++) {
            n++
            line = line (n == want ? 1 : $i) (NR == 1 && i == NF ? "" : " ")
        }
        print line
    }' "$WORK/original/level000.map" > "$WORK/expected-level000.map"
changed=$(paste -d ' ' <(tr -s ' \n' '\n\n' < "$WORK/original/level000.map") \
                       <(tr -s ' \n' '\n\n' < "$data/level000.map") | awk '$1 != $2' | wc -l)
[ "$changed" = 1 ] || fail "$changed values of level000.map changed, not exactly one"
cmp -s "$data/level000.map" "$WORK/expected-level000.map" ||
    fail "level000.map is not the original with cell (7, 4) set to 1 in the canonical layout: $(diff "$WORK/expected-level000.map" "$data/level000.map" | head -5)"
for f in "$WORK/original"/level*.map; do
    [ "$(basename "$f")" = level000.map ] && continue
    cmp -s "$f" "$data/$(basename "$f")" || fail "Ctrl-S changed the untouched $(basename "$f")"
done
cp "$data"/level*.map "$WORK/first-save/"

step "paint tile 2 on cell (5, 6) and leave with Escape without saving"
press Insert
wait_for 20 "'Current tile 2'" current_tile_is 2
point_at 5 6
paint 5 6
# The picker (right button) shows what the cell holds now: move on to tile 3, pick, and the
# current tile is the painted 2 again.
press Insert
wait_for 20 "'Current tile 3'" current_tile_is 3
click 3
wait_for 20 "'Current tile 2' picked from the painted cell" current_tile_is 2
# The first Escape only warns about the unsaved edit (a yellow notice under the overlay).
press Escape
wait_for 20 "the unsaved-changes warning" shows_warning
press Escape
wait_for 20 "the game without the editor overlay" shows_no_editor
sleep 1
game_running || fail "Escape in the editor ended the program"
window_exists "$GAME_WIN" || fail "Escape in the editor closed the window"
[ "$(cursor_pixels)" = 0 ] || fail "the mouse cursor is still shown after leaving the editor"

step "enter the editor again and save: the unsaved edit is gone"
# Level 3 is rewritten with all its numbers on one line: a save writes only edited levels, so
# it must stay so.
tr '\n' ' ' < "$WORK/first-save/level003.map" > "$data/level003.map"
cp "$data/level003.map" "$WORK/one-line-level003.map"
open_editor
wait_for 20 "the editor overlay" shows_editor
editor_down_to_level_0 7
point_at 5 6
click 3
wait_for 20 "'Current tile 0' picked from the cell painted without saving" current_tile_is 0
press ctrl+s
# The save's notice (green: "NOTHING TO SAVE") says the save is over.
wait_for 20 "the notice of the save" has_text_at_notice "$NOTICE_GREEN"
cmp -s "$data/level003.map" "$WORK/one-line-level003.map" ||
    fail "Ctrl-S wrote level003.map, which was not edited"
cp "$WORK/one-line-level003.map" "$WORK/first-save/level003.map"
for f in "$WORK/first-save"/level*.map; do
    cmp -s "$f" "$data/$(basename "$f")" ||
        fail "$(basename "$f") differs from the first save: the edit left without Ctrl-S survived ($(diff "$f" "$data/$(basename "$f")" | head -5))"
done

step "Escape leaves the editor, the pause menu quits"
press Escape
wait_for 20 "the game without the editor overlay" shows_no_editor
game_running || fail "Escape in the editor ended the program"
quit_from_play
expect_exit_status 0 "Escape while playing"
expect_no_sanitizer_report
pass
