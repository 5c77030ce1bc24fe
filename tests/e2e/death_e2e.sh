#!/usr/bin/env bash
# A fall out of the tower ends the life: the top floor has a hole around the start position and
# the floors below are empty, so the player drops past the whole tower. Below the tower the
# game shows "YOU'RE DEAD!" and "PRESS SPACE TO START AGAIN" in red, and the status line keeps
# floor 0, the lowest it passed, instead of counting on down below the tower. Space starts again from the start position: "GET READY!" in white while the
# player falls once more, and the same fall ends the new life.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

run="$WORK/run"
fixture_tower "$run" hole
start_game "$(program vertigon-windowed)" "$run"

step "the player falls past the tower and dies"
wait_for 90 "YOU'RE DEAD! and PRESS SPACE TO START AGAIN in red" shows_dead
dead=$LAST_SHOT
no_text "$dead" -10 0 140 "$WHITE" || fail "GET READY! drawn next to YOU'RE DEAD! ($dead)"
floor_is 0 "$dead" || fail "the status line does not keep floor 0 when dead: '$(status_line "$dead")' ($dead)"
log "status line when dead: $(status_line "$dead")"

step "Space starts again: GET READY!"
press space
wait_for 30 "GET READY! after Space" shows_get_ready
ready=$LAST_SHOT
no_text "$ready" -30 -20 320 "$RED" || fail "PRESS SPACE TO START AGAIN still drawn after Space ($ready)"

step "the new life ends the same way"
wait_for 90 "YOU'RE DEAD! again" shows_dead

quit_from_play
expect_exit_status 0 "Escape while dead"
expect_no_sanitizer_report
pass
