#!/usr/bin/env bash
# Start-up of the windowed program: a 1024 x 768 window captioned "Vertigon by Quillmoss"; the
# player drops onto the top floor of an eight-level tower and the status line at the
# bottom-left reads "Floor: 7"; the game is then in play (the help page, shown only while
# playing, comes up with F1). A launch (Ctrl-Shift-J, 4000 units per second upward) throws the
# player up through the floors above, which only hold a character coming down: the tower has
# twelve levels, and it comes down on the top one, floor 11 (floors 8 to 11 are solid; its
# peak lies below floor 12, and coming down onto floor 11 it moves less than a floor's height
# per frame, however slow the frames, so it cannot pass it).
#
# The floor number is read from the picture: probe.awk cuts the status line (drawn in the
# colour (0.5, 0.5, 1)) into glyphs and matches each against the font's glyph templates in
# glyphs.txt; the floor is the last word of the line.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

run="$WORK/run"
fixture_tower "$run" solid 12
start_game "$(program vertigon-windowed)" "$run"

step "the window"
name=$(x xdotool getwindowname "$GAME_WIN")
[ "$name" = "$CAPTION" ] || fail "the window is captioned '$name', not '$CAPTION'"
geometry=$(x xdotool getwindowgeometry "$GAME_WIN" | awk '/Geometry:/ { print $2 }')
[ "$geometry" = "${WIN_W}x${WIN_H}" ] || fail "the window is $geometry, not ${WIN_W}x${WIN_H}"

step "the player lands on floor 7"
wait_for 60 "status line 'Floor: 7' without 'GET READY!'" landed_on 7
first=$LAST_SHOT
line=$(status_line "$first")
log "status line reads: $line"
[[ "$line" =~ ^[0-9]+\.[0-9].*\ 7$ ]] || fail "the status line reads '$line', not '<fps> fps, ZEPH rocks! Floor: 7' ($first)"
read -r count left _ <<< "$(probe span "$first" 0 $((WIN_H - 30)) 400 30 "$STATUS_BLUE" 8)"
[ "$count" -ge 300 ] && [ "$left" -le 8 ] ||
    fail "the status line is not drawn from the bottom-left corner ($count pixels from column $left, $first)"

step "F1 shows the help page: the game is in play"
press F1
wait_for 20 "the help page" shows_help

step "Ctrl-Shift-J launches the player up the tower; it comes down on a floor above 7 and stays"
press ctrl+shift+j
wait_for 60 "the status line above 'Floor: 7'" floor_above 7
sleep 3
landed=$(status_floor "$(shot "landed")")
sleep 2
wait_for 20 "still playing, with the help page" shows_help
floor_is "$landed" "$LAST_SHOT" || fail "the player did not stay on floor $landed: '$(status_line "$LAST_SHOT")' ($LAST_SHOT)"

step "the pause menu quits"
quit_from_play
expect_exit_status 0 "Escape while playing"
expect_no_sanitizer_report
pass
