#!/usr/bin/env bash
# Without a world file there is nothing to play: the program, run in a folder whose data/
# lacks world.txt, says so in one line on standard error that names data/world.txt and the
# folder it ran in, writes nothing on standard output (kept for the lighting-program report),
# and ends with a non-zero status (by itself, not by a signal or the time bound). Once with
# the rest of the content in place, once with an empty data/ folder.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# expect_world_report WHAT FOLDER
expect_world_report() {
    [ "$GAME_STATUS" -ne 0 ] || fail "$1: the program ended with status 0"
    [ "$GAME_STATUS" -lt 124 ] || fail "$1: the program was ended by a signal or the time bound (status $GAME_STATUS)"
    [ ! -s "$GAME_RUN/stdout.txt" ] || fail "$1: standard output holds: $(cat "$GAME_RUN/stdout.txt")"
    local lines
    lines=$(grep -cF "No levels: data/world.txt in $2 is missing" "$GAME_RUN/stderr.txt")
    [ "$lines" -eq 1 ] || fail "$1: $lines lines on standard error name data/world.txt in $2, not one"
    log "$1: status $GAME_STATUS, '$(grep "No levels" "$GAME_RUN/stderr.txt")'"
    expect_no_sanitizer_report
}

step "data/ without world.txt"
content="$WORK/no-world"
fixture_tower "$content" solid
rm "$content/data/world.txt"
run_to_end "$(program vertigon-windowed)" "$content"
expect_world_report "data/ without world.txt" "$content"

step "an empty data/"
empty="$WORK/empty"
mkdir -p "$empty/data"
run_to_end "$(program vertigon-windowed-basic)" "$empty"
expect_world_report "empty data/" "$empty"
pass
