# Steps shared by the tests of the installed game (sourced after tests/e2e/lib.sh): start the
# installed `vertigon` launcher as a player would, see which program it really started and in
# which folder, and end that program again.

# The programs the launcher may start, in libexec/vertigon/ of the installed tree.
INSTALLED_PROGRAMS=(vertigon vertigon-wide vertigon-windowed vertigon-windowed-basic vertigon-basic)

# See launcher_preload.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

# player_home HOME XDG_DATA_HOME: a fresh home folder and data folder for the player.
player_home() {
    mkdir -p "$1" "$2" || fail "cannot create the player's folders"
    export HOME="$1"
    export XDG_DATA_HOME="$2"
}

# launcher_preload: the LD_PRELOAD setting for everything the launcher runs.
#
# The launcher is a shell script that runs cp, mv and date before it becomes the game, so the
# AddressSanitizer runtime cannot be preloaded in front of everything as game_environment does
# for a program (the leak check would judge cp). Only the library that keeps the GL driver
# mapped is preloaded; the sanitized programs are told not to insist on coming first.
launcher_preload() {
    local keep
    keep=$(scratch_keep_libraries) || exit 1
    echo "LD_PRELOAD=$keep"
}

# start_launcher LAUNCHER RUNDIR OPTION...: starts the launcher with the options under a time
# bound in its own process group (ended by the exit trap), with its output in RUNDIR. Sets
# GAME_PID (the time bound's process; the launcher and then the game are its child).
start_launcher() {
    local launcher="$1" preload
    GAME_RUN="$2"
    shift 2
    mkdir -p "$GAME_RUN"
    preload=$(launcher_preload) || exit 1
    GAME_STATUS=""
    (cd "$GAME_RUN" && exec timeout -k 5 $((LAUNCHER_START_SECONDS + 200)) env "$preload" "$launcher" "$@" > stdout.txt 2> stderr.txt) &
    GAME_PID=$!
    STARTED_GROUPS+=("$GAME_PID")
    log "started $launcher $* (pid $GAME_PID)"
}

# The longest the launcher may take to make the player's tower and become the game: it starts
# a program for each file it weighs, which takes a while on a machine busy with other tests.
LAUNCHER_START_SECONDS=240

# expect_program FOLDER PROGRAM WORKDIR: within LAUNCHER_START_SECONDS the launcher has become
# FOLDER/PROGRAM, running in WORKDIR.
expect_program() {
    local want="$1/$2" child="" exe="" cwd="" deadline=$((SECONDS + LAUNCHER_START_SECONDS))
    want=$(readlink -f "$want")
    while [ "$SECONDS" -lt "$deadline" ]; do
        child=$(pgrep -P "$GAME_PID" | head -n 1 || true)
        if [ -n "$child" ]; then
            exe=$(readlink "/proc/$child/exe" 2>/dev/null || true)
            if [ "$exe" = "$want" ]; then
                cwd=$(readlink "/proc/$child/cwd" 2>/dev/null || true)
                [ "$cwd" = "$(readlink -f "$3")" ] || fail "$2 runs in '$cwd', not in $3"
                return 0
            fi
        fi
        game_running || fail "the launcher ended without starting $2"
        sleep 0.1
    done
    fail "the launcher did not become $want within $LAUNCHER_START_SECONDS s (its child runs '${exe:-nothing}')"
}

# play_and_quit: the started game's window opens (the climb, through --climb); Escape opens
# the pause menu and its last line, "Quit the game", quits it with status 0.
play_and_quit() {
    find_window || fail "the game could not open its window on $DISPLAY"
    focus_game
    press Escape Up Return
    expect_exit_status 0 "Quit the game in the game started by the launcher"
    expect_no_sanitizer_report
}

# stop_program: ends the started program at once (for the full-screen ones, which only show
# that the launcher chose them).
stop_program() {
    local i
    kill -TERM -- "-$GAME_PID" 2>/dev/null || true
    wait "$GAME_PID" 2>/dev/null
    GAME_PID=""
    # Its window (if it got as far) goes with its connection to the X server.
    for i in $(seq 1 50); do
        [ -z "$(x xdotool search --name "^${CAPTION}\$" 2>/dev/null)" ] && return 0
        sleep 0.1
    done
    fail "the window of the ended program is still there"
}

# same_tower A B: two tower folders hold the same files with the same bytes.
same_tower() {
    diff -r "$1" "$2" > "$WORK/tower-diff.txt" 2>&1
}
