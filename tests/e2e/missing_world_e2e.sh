#!/usr/bin/env bash
# Without a world file there is nothing to play: the program, run in a folder whose data/
# lacks world.txt, prints one line on standard output that names data/world.txt and ends with
# a non-zero status (by itself, not by a signal or the time bound). Once with the rest of the
# content in place, once with an empty data/ folder.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# expect_world_report WHAT
expect_world_report() {
    [ "$GAME_STATUS" -ne 0 ] || fail "$1: the program ended with status 0"
    [ "$GAME_STATUS" -lt 124 ] || fail "$1: the program was ended by a signal or the time bound (status $GAME_STATUS)"
    local lines
    lines=$(wc -l < "$GAME_RUN/stdout.txt")
    [ "$lines" -eq 1 ] || fail "$1: $lines lines on standard output, not one"
    grep -q "data/world.txt" "$GAME_RUN/stdout.txt" || fail "$1: the line on standard output does not name data/world.txt"
    log "$1: status $GAME_STATUS, '$(cat "$GAME_RUN/stdout.txt")'"
    expect_no_sanitizer_report
}

step "data/ without world.txt"
content="$WORK/no-world"
fixture_tower "$content" solid
rm "$content/data/world.txt"
run_to_end "$(program vertigon-windowed)" "$content"
expect_world_report "data/ without world.txt"

step "an empty data/"
empty="$WORK/empty"
mkdir -p "$empty/data"
run_to_end "$(program vertigon-windowed-basic)" "$empty"
expect_world_report "empty data/"
pass
