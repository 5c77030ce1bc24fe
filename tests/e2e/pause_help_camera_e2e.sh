#!/usr/bin/env bash
# Keys while playing: F1 shows the help page (white lines at the left of the upper half) and
# hides it again; P pauses ("GAME PAUSED", white, left of the centre; the help page is not shown
# while paused) and P resumes; C switches the follow camera to its chase mode (the view swings
# behind the player) and C again brings back the first view.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

run="$WORK/run"
fixture_tower "$run" solid
start_game "$(program vertigon-windowed)" "$run"
wait_for 60 "the player standing on floor 7" landed_on 7
shows_no_help "$LAST_SHOT" || fail "help text before F1 was pressed ($LAST_SHOT)"

step "F1 shows the help page"
press F1
wait_for 20 "the help page" shows_help

step "P pauses: GAME PAUSED, no help page"
press p
wait_for 20 "GAME PAUSED" shows_paused
shows_no_help "$LAST_SHOT" || fail "the help page is drawn while paused ($LAST_SHOT)"
floor_is 7 "$LAST_SHOT" || fail "no status line 'Floor: 7' while paused ($LAST_SHOT)"

step "P resumes: the help page is back"
press p
wait_for 20 "the help page after resuming" shows_help
no_text "$LAST_SHOT" -20 0 180 "$WHITE" || fail "GAME PAUSED still drawn after resuming ($LAST_SHOT)"

step "F1 hides the help page"
press F1
wait_for 20 "no help page" shows_no_help

step "C switches the camera mode"
# Walk a little toward -x: the player turns to face -x. The first camera mode keeps its fixed
# offset (above and toward +z); the chase mode flies behind the player's back (toward +x).
hold Left 0.6
wait_still 40 before-c
before=$LAST_SHOT
press c
sleep 1
wait_still 60 after-c
after=$LAST_SHOT
changed=$(changed_pixels "$before" "$after")
log "$changed pixels changed with the camera mode"
[ "$changed" -gt 50000 ] || fail "the picture hardly changed after C: $changed pixels ($before, $after)"

press c
sleep 1
wait_still 60 back-c
back=$LAST_SHOT
changed=$(changed_pixels "$before" "$back")
log "$changed pixels differ from the first view after C again"
[ "$changed" -lt 5000 ] || fail "C again did not bring back the first view: $changed pixels differ ($before, $back)"

quit_from_play
expect_exit_status 0 "Escape while playing"
expect_no_sanitizer_report
pass
