#!/usr/bin/env bash
# The game's front door, with the real windowed program started as a player starts it (without
# --climb): the title screen (VERTIGON over the tower, "> Climb" selected, in gold); Enter on
# Climb starts the climb; Escape opens the pause menu and the climb's clock stands while it is
# open; Resume and the clock runs again; Quit to the title; Options: the music volume up two
# steps and full screen toggled (the picture moves to the middle of the 1280 x 1024 screen);
# Quit. Started again, the options page shows what was left, and the settings file (in a
# temporary XDG_CONFIG_HOME) holds it.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

run="$WORK/run"
fixture_tower "$run" solid
export XDG_CONFIG_HOME="$WORK/config"
settings="$XDG_CONFIG_HOME/vertigon/settings.ini"
GAME_ARGS=()
exe=$(program vertigon-windowed)

# The selected line of a page, in gold (1, 0.85, 0.2).
SELECTED_GOLD="255 217 51"
CLOCK_GOLD="255 217 102"
# The title: "VERTIGON" centred on overlay y = 60; its first line "> Climb" at (-30, 26).
shows_title() { has_text "$1" -8 60 200 "$WHITE" && has_text "$1" -30 26 200 "$SELECTED_GOLD"; }
shows_no_title() { no_text "$1" -8 60 200 "$WHITE"; }
# The options page: "OPTIONS" centred on y = 40.
shows_options() { has_text "$1" -7 40 200 "$WHITE"; }
shows_clock() {
    local count
    read -r count _ <<< "$(text_span "$1" 84 95 150 "$CLOCK_GOLD")"
    [ "$count" -ge 20 ]
}
# same_clock A B: the clock's corner of two pictures is the same, pixel for pixel.
same_clock() {
    local a="$WORK/.clock-a.png" b="$WORK/.clock-b.png" changed
    convert "$1" -crop 264x34+760+0 +repage "$a" && convert "$2" -crop 264x34+760+0 +repage "$b" ||
        fail "cannot crop the clock of $1 and $2"
    changed=$(compare -metric AE "$a" "$b" null: 2>&1 | awk '{ printf "%d", $1 + 0 }')
    [ "$changed" = 0 ]
}
# The options page's line "Music volume: N/8" at (-30, 21), white or, selected, gold: its
# first digit.
music_volume() {
    { read_line "$1" -30 21 300 "$WHITE"; read_line "$1" -30 21 300 "$SELECTED_GOLD"; } | grep -o '[0-9]' | head -n 1
}
music_volume_is_5() { [ "$(music_volume "$1")" = 5 ]; }
# Full screen: SDL puts the 1024 x 768 picture in the middle of the 1280 x 1024 screen, so the
# status line shows 128 pixels right of and below where the window at (0, 0) shows it.
screen_shot() {
    local file
    file=$(shot "$1") || exit 1
    x import -window root "$file" 2>/dev/null || fail "cannot photograph the screen ($1)"
    echo "$file"
}
centred_picture_floor() {
    local crop="$WORK/.centred.png"
    convert "$1" -crop "${WIN_W}x${WIN_H}+128+128" +repage "$crop" || fail "cannot crop $1"
    status_floor "$crop"
}
wait_for_screen() {
    local seconds=$1 what=$2 deadline=$((SECONDS + $1))
    shift 2
    while true; do
        game_running || fail "the game ended while waiting for: $what"
        LAST_SHOT=$(screen_shot screen) || exit 1
        "$@" "$LAST_SHOT" && return 0
        [ "$SECONDS" -lt "$deadline" ] || fail "not seen within $seconds s: $what (last picture $LAST_SHOT)"
        sleep 0.2
    done
}
centred_on_floor_7() { [ "$(centred_picture_floor "$1")" = 7 ]; }
centred_options() {
    local crop="$WORK/.centred-options.png"
    convert "$1" -crop "${WIN_W}x${WIN_H}+128+128" +repage "$crop" && shows_options "$crop"
}

step "the title screen"
start_game "$exe" "$run"
wait_for 60 "the title screen" shows_title
sleep 1
shot=$(shot title-still)
shows_title "$shot" || fail "the title screen went away by itself ($shot)"
floor_is 7 "$shot" || fail "no status line 'Floor: 7' under the title screen ($shot)"
[ -e "$settings" ] && fail "the game wrote $settings before any option was changed"

step "Climb: the climb starts, its clock runs"
press Return
wait_for 20 "the title screen gone" shows_no_title
wait_for 60 "the player standing on floor 7" landed_on 7
wait_for 30 "the climb's clock" shows_clock

step "Escape: the pause menu, and the clock stands"
press Escape
wait_for 20 "the pause menu (GAME PAUSED)" shows_paused
sleep 0.5
before=$(shot paused-1)
sleep 1.5
after=$(shot paused-2)
shows_paused "$after" || fail "the pause menu went away by itself ($after)"
same_clock "$before" "$after" || fail "the clock ran under the pause menu ($before, $after)"

step "Resume: the clock runs again"
press Return
wait_for 20 "the pause menu gone" landed_on 7
before=$(shot resumed-1)
sleep 1.5
after=$(shot resumed-2)
same_clock "$before" "$after" && fail "the clock stood still after Resume ($before, $after)"

step "Quit to the title (second line from the bottom)"
press Escape
wait_for 20 "the pause menu" shows_paused
press Up Up Return
wait_for 20 "the title screen again" shows_title

step "Options: music volume up two steps, full screen on"
press Down Down Down Down Down Return
wait_for 20 "the options page" shows_options
volume=$(music_volume "$LAST_SHOT")
[ "$volume" = 3 ] || fail "the music volume starts at '$volume', not 3 ($LAST_SHOT)"
press Down Right Right
wait_for 20 "music volume 5" music_volume_is_5
press Down Down Return
wait_for_screen 20 "the picture in the middle of the screen (full screen)" centred_options
grep -qx "music = 5" "$settings" || fail "the settings file does not hold the music volume: $(cat "$settings")"
grep -qx "fullscreen = yes" "$settings" || fail "the settings file does not hold full screen: $(cat "$settings")"

step "Quit from the title"
press Escape Escape
expect_exit_status 0 "Escape on the title screen"
expect_no_sanitizer_report

step "started again: the options are as they were left"
start_game "$exe" "$run"
wait_for_screen 60 "the game full screen (the picture in the middle)" centred_on_floor_7
press Down Down Down Down Down Return
wait_for_screen 20 "the options page, full screen" centred_options
crop="$WORK/.centred-again.png"
convert "$LAST_SHOT" -crop "${WIN_W}x${WIN_H}+128+128" +repage "$crop"
volume=$(music_volume "$crop")
[ "$volume" = 5 ] || fail "the music volume is '$volume' after starting again, not 5 ($LAST_SHOT)"
press Escape Escape
expect_exit_status 0 "Escape on the title screen, full screen"
expect_no_sanitizer_report
pass
