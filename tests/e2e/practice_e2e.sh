#!/usr/bin/env bash
# Practising a chapter in the real windowed game on the shipped tower, as a player does it with
# short key taps: the title screen, "Practise a chapter" (its second line), the page of the
# tower's chapters, Ice (its second line): the game drops the player in over the ice chapter's
# first level (the status line says floor 10) and the practice's clock runs in the corner (the
# chapter's card shows for a few seconds only, less than a loaded machine may take between two
# pictures: the game's own test reads it). Escape opens the pause menu over the practice, and its
# last line ends the game.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

SELECTED_GOLD="255 217 51"
CLOCK_GOLD="255 217 102"
ICE_LEVEL=10
# Without --climb: the game opens on the title screen, as a player starts it.
GAME_ARGS=()

# The title: "VERTIGON" centred on overlay y = 60; its first line "> Climb" at (-30, 26).
shows_title() { has_text "$1" -8 60 200 "$WHITE" && has_text "$1" -30 26 200 "$SELECTED_GOLD"; }
# The title's second line selected: "> Practise a chapter" at (-30, 19).
practise_selected() { has_text "$1" -30 19 300 "$SELECTED_GOLD"; }
# The chapters page: "PRACTISE A CHAPTER" centred on y = 40, its second line (Ice) at (-30, 21).
shows_chapters() { has_text "$1" -18 40 300 "$WHITE"; }
ice_selected() { shows_chapters "$1" && has_text "$1" -30 21 300 "$SELECTED_GOLD"; }
# The practice's clock at the top-right, its right end at overlay (99, 95).
shows_clock() {
    local count
    read -r count _ <<< "$(text_span "$1" 80 95 180 "$CLOCK_GOLD")"
    [ "$count" -ge 15 ]
}
on_ice_level() { landed_on "$ICE_LEVEL" "$1"; }

step "the title screen of the shipped tower"
shipped_data "$WORK/shipped" || fail "the project has no content"
start_game "$(program vertigon-windowed)" "$WORK/shipped" 500
wait_for 60 "the title screen" shows_title

step "Practise a chapter: the page of the tower's chapters"
press Down
wait_for 20 "'Practise a chapter' selected" practise_selected
press Return
wait_for 20 "the chapters page" shows_chapters

step "Ice: dropped in over the ice chapter's level"
press Down
wait_for 20 "Ice selected" ice_selected
press Return
wait_for 60 "the player standing on floor $ICE_LEVEL" on_ice_level
wait_for 20 "the practice's clock" shows_clock

step "Escape: the pause menu over the practice"
press Escape
wait_for 20 "the pause menu (GAME PAUSED)" shows_paused

step "Quit the game (the pause menu's last line)"
press Up Return
expect_exit_status 0 "Quit the game from the pause menu"
expect_no_sanitizer_report
pass
