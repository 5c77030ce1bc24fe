#!/usr/bin/env bash
# The title screen's Towers page, with the real windowed program started through the
# launcher as a player starts it: an installed tree of the launcher, the program and a
# shipped tower, and a HOME of the scenario's own whose towers.list names a second tower (in
# a folder with a space in its name). The shipped tower's start lands on floor 7; the second
# tower has a hole there and a floor on 6. The player climbs the shipped tower (floor 7),
# goes back to the title, opens Towers, goes down to the second tower and chooses it: the
# same process goes on with a new window, running in the second tower's folder and landing
# on floor 6.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

exe=$(program vertigon-windowed)
install_root="$WORK/install"
launcher="$install_root/games/vertigon"
mkdir -p "$install_root/games" "$install_root/libexec/vertigon" "$install_root/share/games/vertigon"
cp "$BUILD_DIR/packaging/vertigon" "$launcher" && chmod 755 "$launcher" || fail "the launcher has not been configured"
ln -s "$exe" "$install_root/libexec/vertigon/vertigon-windowed"
fixture_tower "$install_root/share/games/vertigon" solid
second="$WORK/Second tower"
fixture_tower "$WORK/second" hole
fixture_level "$WORK/second/data/level006.map" 21 21 solid
mv "$WORK/second/data" "$second"

export HOME="$WORK/home"
unset XDG_DATA_HOME
export XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$HOME/.local/share/vertigon"
printf '%s\n' "$second" > "$HOME/.local/share/vertigon/towers.list"

# The launcher's shell and the tools it runs get the sanitizer runtime that the game needs
# first, since the game inherits its environment through them, and the game hands it back
# to the launcher when it changes towers. What they leave at their exit is theirs: their
# leaks are passed over, the game's are still reported.
# The sanitizers split their options at spaces, so the list lies where no space is.
suppressions=$(mktemp /tmp/vertigon-towers-lsan.XXXXXX) || fail "cannot make the suppressions file"
trap 'rm -f "$suppressions"; cleanup' EXIT
shared=$(tr ':' '\n' <<< "${LSAN_OPTIONS:-}" | sed -n 's/^suppressions=//p')
{
    [ -z "$shared" ] || cat "$shared"
    printf 'leak:/usr/bin/\nleak:/bin/\n'
} > "$suppressions"
export LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0"

# The title: "VERTIGON" centred on overlay y = 60; the towers page's heading on y = 40.
shows_title() { has_text "$1" -8 60 200 "$WHITE"; }
shows_towers() { has_text "$1" -40 40 300 "$WHITE"; }

step "the launcher starts the game on the title screen of the player's own tower"
GAME_RUN="$WORK/run"
mkdir -p "$GAME_RUN"
GAME_ARGS=(--windowed)
launch_game "$launcher" 200 "$(game_environment "$exe")"
find_window || fail "the game could not connect to the X server"
focus_game
wait_for 60 "the title screen" shows_title
game=$(pgrep -P "$GAME_PID") || fail "no game process under $GAME_PID"
[ "$(readlink -f "/proc/$game/cwd/data")" = "$(readlink -f "$HOME/.local/share/vertigon/data")" ] ||
    fail "the game does not play the player's own tower"

step "the shipped tower's climb lands on floor 7"
press Return
wait_for 60 "landing on floor 7" landed_on 7
step "back to the title, then Towers"
press Escape
wait_for 20 "the pause menu" shows_paused
# Resume is selected; up past Quit the game to Quit to the title.
press Up Up Return
wait_for 20 "the title screen again" shows_title
press Down Down Return
wait_for 20 "the towers page" shows_towers

step "the second tower is chosen: the same process plays it in a new window"
old_window=$GAME_WIN
press Down Return
for i in $(seq 1 300); do
    window_exists "$old_window" || break
    sleep 0.2
done
! window_exists "$old_window" || fail "the first tower's window is still there a minute after the choice"
find_window || fail "the game could not connect to the X server again"
focus_game
[ "$(pgrep -P "$GAME_PID")" = "$game" ] || fail "the second tower is played by another process"
[ "$(readlink -f "/proc/$game/cwd/data")" = "$(readlink -f "$second")" ] ||
    fail "the game plays $(readlink -f "/proc/$game/cwd/data"), not the second tower"
wait_for 60 "landing on floor 6 of the second tower" landed_on 6
grep -qxF "$second" "$HOME/.local/share/vertigon/towers.list" && [ "$(grep -c . "$HOME/.local/share/vertigon/towers.list")" = 1 ] ||
    fail "the list of towers holds: $(cat "$HOME/.local/share/vertigon/towers.list")"

step "quit"
quit_from_play
expect_exit_status 0 "quit after the switch"
expect_no_sanitizer_report
pass
