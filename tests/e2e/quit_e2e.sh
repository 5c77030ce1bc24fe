#!/usr/bin/env bash
# Ending the program: Escape opens the pause menu while playing and while dead (the program
# stays), and its "Quit the game" quits with status 0; Escape in the pause menu resumes; in the
# editor Escape only leaves the editor (the program and its window stay) and the pause menu then
# quits; a close request from the window manager (the WM_DELETE_WINDOW message that a
# click on the window's close button sends) quits with status 0 as well.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

solid="$WORK/solid"
fixture_tower "$solid" solid
hole="$WORK/hole"
fixture_tower "$hole" hole
exe=$(program vertigon-windowed)

step "Escape while playing opens the pause menu; Quit the game quits"
start_game "$exe" "$solid"
wait_for 60 "the player standing on floor 7" landed_on 7
press F1
wait_for 20 "the help page (the game is in play)" shows_help
press Escape
wait_for 20 "the pause menu (GAME PAUSED)" shows_paused
sleep 1
game_running || fail "Escape while playing ended the program"
press Up Return
expect_exit_status 0 "Quit the game while playing"
expect_no_sanitizer_report

step "P pauses; Escape in the pause menu resumes"
start_game "$exe" "$solid"
wait_for 60 "the player standing on floor 7" landed_on 7
press p
wait_for 20 "GAME PAUSED" shows_paused
press Escape
wait_for 20 "the game without the pause menu" landed_on 7
game_running || fail "Escape in the pause menu ended the program"
quit_from_play
expect_exit_status 0 "Quit the game after resuming"
expect_no_sanitizer_report

step "Escape while dead opens the pause menu"
start_game "$exe" "$hole"
wait_for 90 "YOU'RE DEAD!" shows_dead
press Escape
wait_for 20 "the pause menu (GAME PAUSED)" shows_paused
press Up Return
expect_exit_status 0 "Quit the game while dead"
expect_no_sanitizer_report

step "Escape in the editor leaves the editor only"
start_game "$exe" "$solid"
wait_for 60 "the first frame (status line 'Floor: 7')" floor_is 7
open_editor
press Escape
wait_for 20 "the game without the editor overlay" shows_no_editor
wait_for 60 "the player standing on floor 7 again" landed_on 7
game_running || fail "Escape in the editor ended the program"
window_exists "$GAME_WIN" || fail "Escape in the editor closed the window"
quit_from_play
expect_exit_status 0 "Quit the game after leaving the editor"
expect_no_sanitizer_report

step "closing the window"
start_game "$exe" "$solid"
wait_for 60 "the player standing on floor 7" landed_on 7
xhelper close "$GAME_WIN" || fail "cannot send the close request to the window"
expect_exit_status 0 "a close request from the window manager"
expect_no_sanitizer_report
pass
