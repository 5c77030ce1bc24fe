#!/usr/bin/env bash
# Content files that are not plain files do not stop the game. Started on a tower whose
# level 3 is a named pipe, whose item and player texture is a folder and whose fragment
# program is a link to /dev/zero, the windowed game with lighting programs shows a lit scene
# within seconds (lit by the fixed-function lights, as the programs cannot be used), names
# each of the three files once on standard error with the reason, stays under 300 MB of
# resident memory and quits with status 0 from the pause menu.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

MAX_RESIDENT_KB=$((300 * 1024))
LANDING_SECONDS=30

# expect_one_line FILE REASON: exactly one line of the game's standard error names the file,
# and it gives the reason.
expect_one_line() {
    local lines
    lines=$(grep -cF "data/$1" "$GAME_RUN/stderr.txt")
    [ "$lines" = 1 ] || fail "$lines lines on standard error name data/$1, not one"
    grep -F "data/$1" "$GAME_RUN/stderr.txt" | grep -qF "$2" || fail "the line naming data/$1 does not say '$2'"
    log "$(grep -F "data/$1" "$GAME_RUN/stderr.txt")"
}

# The game's own process: the child of the time bound that start_game runs it under.
game_program_pid() {
    pgrep -P "$GAME_PID" | head -1
}

step "a pipe as a level, a folder as a texture, /dev/zero as the fragment program"
run="$WORK/hostile"
fixture_tower "$run" solid
data="$run/data"
rm "$data/level003.map" && mkfifo "$data/level003.map" || fail "cannot make the named pipe"
rm "$data/thing.png" && mkdir "$data/thing.png" || fail "cannot make the folder"
rm "$data/frgLight.txt" && ln -s /dev/zero "$data/frgLight.txt" || fail "cannot make the link"

# A sanitized build keeps up to 256 MB of freed memory aside to catch late uses, which
# would count here as the game's own; a smaller reserve keeps the bound about the game.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:quarantine_size_mb=16"
started=$SECONDS
start_game "$(program vertigon-windowed)" "$run"
wait_for "$LANDING_SECONDS" "the player standing on floor 7" landed_on 7
log "the player landed $((SECONDS - started)) s after the start"
expect_lit_scene "$LAST_SHOT" "vertigon-windowed on hostile files"

pid=$(game_program_pid)
[ -n "$pid" ] || fail "cannot find the game's process"
peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
log "peak resident memory ${peak} kB"
[ "$peak" -lt "$MAX_RESIDENT_KB" ] || fail "the game took ${peak} kB of memory, more than $MAX_RESIDENT_KB kB"

quit_from_play
expect_exit_status 0 "Escape while playing"
expect_no_sanitizer_report
expect_one_line level003.map "cannot read level file (is a named pipe); level left empty"
expect_one_line thing.png "image not used, cannot read image file (Is a directory)"
expect_one_line frgLight.txt "cannot read lighting program file (is a character device)"
pass
