#!/usr/bin/env bash
# A click on the editor's palette picks the tile and paints nothing: on level 7 (21 x 21
# cells of floor) the magnet's picture stands over a cell of the level, and a left click on
# it makes the magnet the current tile, leaves the cell as it was, and Ctrl-S then has
# nothing to write.
#
# Where the palette is: the strip's pictures start 240 pixels from the window's right edge,
# the first tile row's top 42 pixels from the top, one row every 32 pixels, 28 pixels
# square; the magnet is tile 7. Seen from the editor camera (990 above level 7's floor, at
# x = 200, z = 0, turned down 80 degrees), its picture's centre lies over cell (18, 7) of the
# level.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

run="$WORK/run"
data="$run/data"
fixture_tower "$run" solid
cp "$data/level007.map" "$WORK/level007.map"

start_game "$(program vertigon-windowed)" "$run"
wait_for 60 "the first frame (status line 'Floor: 7')" floor_is 7

editing_level() { [ "$(line_number "$2" -100 90 300 "$WHITE")" = "$1" ]; }

step "Ctrl-E opens the editor on the start's level 7"
open_editor
wait_for 20 "'Editing level 7'" editing_level 7

step "A left click on the magnet's picture"
mouse_to $((WIN_W - 240 + 14)) $((12 + 30 + 7 * 32 + 14))
wait_for 20 "the cursor on cell (18, 7) of level 7, behind the palette" cursor_cell_is "18 7"
focus_game
click 1
wait_for 20 "'Current tile 7'" current_tile_is 7

step "Ctrl-S has nothing to write: the cell behind the palette was not painted"
press ctrl+s
sleep 1
cmp -s "$WORK/level007.map" "$data/level007.map" ||
    fail "the click on the palette painted level 7 ($(diff "$WORK/level007.map" "$data/level007.map" | head -5))"
[ ! -e "$data/recovery" ] || fail "the click on the palette left edits to keep"

press Escape
wait_for 20 "the game without the editor overlay" shows_no_editor
quit_from_play
expect_exit_status 0 "Quit the game while playing"
expect_no_sanitizer_report
pass
