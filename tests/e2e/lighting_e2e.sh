#!/usr/bin/env bash
# Both windowed presets draw a lit, textured scene: vertigon-windowed with the two lighting
# programs (the X server's Mesa offers both ARB program extensions), vertigon-windowed-basic
# with the fixed-function lights. A lit, textured picture is neither black nor flat: the
# scene (the window above the status line) holds many distinct colours, no colour covers half
# of it, and its mean brightness is clearly above black.
#
# First on the fixture tower, whose content is the same for both runs and holds still once
# the player has landed: there the two pictures must also differ, as the two presets light
# the scene in different ways. Then on a copy of the shipped data/ when the project has it,
# whose lighting programs must compile without an error report.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# expect_no_program_errors: the lighting-program report of the resource cache.
expect_no_program_errors() {
    if grep -q "Error in shader" "$GAME_RUN/stdout.txt"; then
        fail "$1: a lighting program did not compile: $(grep -A2 "Error in shader" "$GAME_RUN/stdout.txt" | head -3)"
    fi
}

# picture PRESET RUNDIR SETTLE: runs a preset, photographs the scene once the player stands on
# its floor, quits from the pause menu; the picture's path is in PICTURE.
PICTURE=""
picture() {
    start_game "$(program "$1")" "$2"
    wait_for 60 "the player standing on floor 7" landed_on 7
    if [ "$3" = settle ]; then
        wait_still 60 "$1"
    else
        # Shipped levels have enemies walking about: the picture never holds still.
        sleep 3
        LAST_SHOT=$(shot "$1") || exit 1
    fi
    PICTURE=$LAST_SHOT
    quit_from_play
    expect_exit_status 0 "Quit the game while playing ($1)"
    expect_no_sanitizer_report
}

step "fixture tower"
fixture="$WORK/fixture"
fixture_tower "$fixture" solid
picture vertigon-windowed "$fixture" settle
programs=$PICTURE
expect_no_program_errors "vertigon-windowed, fixture programs"
expect_lit_scene "$programs" "vertigon-windowed, fixture tower"
picture vertigon-windowed-basic "$fixture" settle
fixed=$PICTURE
grep -q "Error in shader" "$GAME_RUN/stdout.txt" && fail "vertigon-windowed-basic compiled the lighting programs"
expect_lit_scene "$fixed" "vertigon-windowed-basic, fixture tower"
changed=$(changed_pixels "$programs" "$fixed")
log "the two presets differ in $changed pixels"
[ "$changed" -gt 35000 ] ||
    fail "the lighting programs and the fixed-function lights give the same picture ($changed pixels differ: $programs, $fixed)"

step "shipped content"
shipped="$WORK/shipped"
if shipped_data "$shipped"; then
    picture vertigon-windowed "$shipped" moving
    expect_no_program_errors "vertigon-windowed, shipped data/"
    expect_lit_scene "$PICTURE" "vertigon-windowed, shipped data/"
    picture vertigon-windowed-basic "$shipped" moving
    expect_lit_scene "$PICTURE" "vertigon-windowed-basic, shipped data/"
else
    log "the project has no data/ with meshes yet: only the fixture tower was drawn"
fi
pass
