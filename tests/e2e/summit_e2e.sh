#!/usr/bin/env bash
# The climb's summit in the real windowed game. On the shipped tower, F5 in the editor with the
# mouse over a floor cell of the top level (23) starts a game there: the player lands on the top
# floor, and that is no climb (no summit screen, no clock, no records file). On a small tower
# whose level 7 has boosters from the start up to five cells ahead and whose level 8 is the top, the
# scripted climb (land, walk up for a second, Space) reaches the top: the summit screen shows
# over the scene with NEW BEST in yellow, the best time is written to data/records.txt, and
# Space starts a new climb from the start, and the goal shows again.
#
# The editor camera over any level stands 990 above its floor, as over level 0, so cell_pixel
# (lib.sh) finds the cells of the top level, which is 12 x 12 cells.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

LEVEL_W=12
LEVEL_D=12
YELLOW="255 255 0"
CLOCK_GOLD="255 217 102"

# The summit screen's title, centred at overlay y = 25, and its NEW BEST line at y = -14.
shows_summit() { has_text "$1" -23 25 400 "$WHITE"; }
shows_no_summit() { no_text "$1" -23 25 400 "$WHITE"; }
shows_new_best() { has_text "$1" -8 -14 200 "$YELLOW"; }
# The goal "CLIMB TO FLOOR n - F1 FOR HELP", centred at y = -10: under "GET READY!" in the fall
# from the start, and on after the landing until the player moves (the fall is about a second,
# which a loaded machine may not photograph).
shows_goal() { has_text "$1" -31 -10 500 "$WHITE"; }
# The clock at the top-right, its right end at overlay (99, 95), in gold: its last part.
shows_clock() {
    local count
    read -r count _ <<< "$(text_span "$1" 84 95 150 "$CLOCK_GOLD")"
    [ "$count" -ge 15 ]
}
editing_level_is() { [ "$(line_number "$2" -100 90 300 "$WHITE")" = "$1" ]; }

step "the shipped tower: the goal shows at the start"
shipped_data "$WORK/shipped" || fail "the project has no content"
start_game "$(program vertigon-windowed)" "$WORK/shipped" 500
wait_for 60 "the goal 'CLIMB TO FLOOR 23 - F1 FOR HELP'" shows_goal
wait_for 60 "the player standing on floor 7" landed_on 7
sleep 2
shows_goal "$(shot "standing")" || fail "the goal left while the player stood still"
wait_for 60 "the climb's clock at the top-right" shows_clock

step "Ctrl-E, Page Down from the start's level 7 round to the top level, F5 over a floor cell of it"
open_editor
wait_for 60 "the editor overlay" shows_editor
for _ in 1 2 3 4 5 6 7 8; do
    press Next
done
wait_for 60 "'Editing level 23'" editing_level_is 23
point_at 5 5
press F5
wait_for 60 "the player standing on floor 23" landed_on 23
sleep 2
shot=$(shot "f5-top")
floor_is 23 "$shot" || fail "the player is not on floor 23 ($shot)"
shows_no_summit "$shot" || fail "F5 onto the top floor showed the summit screen ($shot)"
shows_clock "$shot" && fail "a game played from the editor shows the climb's clock ($shot)"
[ -e "$WORK/shipped/data/records.txt" ] && fail "a game played from the editor wrote a record"
# Escape ends the try-out, back in the editor; a second leaves it; the pause menu ends the game.
press Escape
wait_for 60 "the editor again after the try-out" shows_editor
press Escape
wait_for 60 "the game without the editor overlay" shows_no_editor
quit_from_play
expect_exit_status 0 "Quit the game while playing"
expect_no_sanitizer_report

step "a small tower: land, walk up onto the boosters, jump to the top"
run="$WORK/run"
fixture_tower "$run" solid 9
# Boosters across rows 5 to 10 of level 7, from the start cell (10, 10) to five cells up, so
# that the walk ends on one whatever the frame rate. (The item layer's row z is line 24 + z.)
awk 'NR >= 29 && NR <= 34 { out = ""; for (i = 0; i < 21; i++) out = out "1 "; print out; next } { print }' \
    "$run/data/level007.map" > "$run/data/level007.new" && mv "$run/data/level007.new" "$run/data/level007.map"
start_game "$(program vertigon-windowed)" "$run" 500
wait_for 60 "the player standing on floor 7" landed_on 7
hold Up 1.0
sleep 0.5
press space
wait_for 90 "the summit screen" shows_summit
shows_new_best "$LAST_SHOT" || fail "the first climb of a tower is not shown as NEW BEST ($LAST_SHOT)"
shows_clock "$LAST_SHOT" && fail "the clock still shows over the summit screen ($LAST_SHOT)"
grep -q '^tower [0-9a-f]\{16\} [0-9.]* 0$' "$run/data/records.txt" ||
    fail "data/records.txt holds no record of the climb: $(cat "$run/data/records.txt" 2>&1)"

step "Space starts a new climb from the start"
press space
wait_for 60 "the player standing on floor 7 again" landed_on 7
# "CLIMB TO FLOOR 8 - ...", a character shorter than the shipped tower's goal.
has_text "$LAST_SHOT" -30 -10 500 "$WHITE" || fail "no goal at the start of the new climb ($LAST_SHOT)"
quit_from_play
expect_exit_status 0 "Quit the game while playing"
expect_no_sanitizer_report
pass
