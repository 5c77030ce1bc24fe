#!/usr/bin/env bash
# The best climb's ghost, the chapters' splits and a replay watched, in the real windowed game.
# A small tower of ten levels: the start lies over level 7, all boosters, which lead up to
# level 8, a chapter's first level that is all boosters too, and on to the top, level 9.
#  1. A first climb (land, wait, walk aside, stand, jump twice) reaches the summit: NEW BEST,
#     the chapter's split with nothing to set it against, the tower's line in
#     data/records.txt and its best replay in data/replays/.
#  2. Space, a new climb: the player stands still after landing, and once the camera has
#     settled the scene changes all the same, as the ghost of the first climb walks off; Restart the climb, G turns the ghost off,
#     and over the same time and longer the scene stays as it is.
#  3. Restart the climb and walk at once: the summit again, NEW BEST, and the splits beside the
#     panel show the chapter's split ahead of the best's, in green.
#  4. Quit to the title, the Replays page, the best climb first: it plays (the floor goes from
#     7 up) to its summit screen, which offers Esc back to the title; Esc, the title; Quit.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

YELLOW="255 255 0"
SELECTED_GOLD="255 217 51"
# A split ahead of the best's, as the summit screen draws its difference.
SPLIT_GREEN="51 255 51"
SPLIT_RED="255 64 64"
export XDG_CONFIG_HOME="$WORK/config"

# The summit screen's title, centred at overlay y = 25; its NEW BEST line at y = -14; its last
# line at y = -24: "PRESS SPACE TO CLIMB AGAIN" after a climb, "ESC: BACK TO THE TITLE" (22
# characters, centred) after a replay.
shows_summit() { has_text "$1" -23 25 400 "$WHITE"; }
shows_new_best() { has_text "$1" -8 -14 200 "$YELLOW"; }
shows_replay_summit() { shows_summit "$1" && has_text "$1" -22 -24 400 "$WHITE"; }
# The message line at overlay y = -40, centred: "JUMP BOOSTER - PRESS SPACE TO JUMP TO NEXT
# LEVEL" while the player stands on a booster.
shows_message() {
    local count
    read -r count _ <<< "$(text_span "$1" -100 -40 "$WIN_W" "$WHITE")"
    [ "$count" -ge 100 ]
}
on_booster() { floor_is "$1" "$2" && shows_message "$2"; }
# The summit screen's splits right of the panel, in the small font: the heading at overlay
# y = 34, the chapter's line 5 below it, its difference to the best's split from x = 80.
split_colour_count() {
    local count
    read -r count _ <<< "$(text_span "$1" 80 29 180 "$2")"
    echo "$count"
}
shows_split_ahead() {
    [ "$(split_colour_count "$1" "$SPLIT_GREEN")" -ge 10 ] && [ "$(split_colour_count "$1" "$SPLIT_RED")" -lt 3 ]
}
# The title: "VERTIGON" centred on y = 60; its lines from (-30, 26) 7 apart, the selected one
# in gold: line 3 is Replays.
shows_title() { has_text "$1" -8 60 200 "$WHITE"; }
title_selects() { shows_title "$2" && has_text "$2" -30 $((26 - 7 * $1)) 200 "$SELECTED_GOLD"; }
# The Replays page: "REPLAYS" centred on y = 40, its first line (the best climb) at (-30, 28).
shows_replays() { has_text "$1" -7 40 200 "$WHITE" && has_text "$1" -30 28 400 "$SELECTED_GOLD"; }

# scene_changed A B: the pixels of the scene that differ between two pictures, leaving out
# the top rows (the climb's clock, a chapter's card) and the status line at the bottom.
scene_changed() {
    local a="$WORK/.middle-a.png" b="$WORK/.middle-b.png" top=60
    convert "$1" -crop "${WIN_W}x$((WIN_H - 40 - top))+0+$top" +repage "$a" &&
        convert "$2" -crop "${WIN_W}x$((WIN_H - 40 - top))+0+$top" +repage "$b" || fail "cannot crop $1 and $2"
    compare -metric AE -fuzz 4% "$a" "$b" null: 2>&1 | awk 'NR == 1 { printf "%d", $1 + 0 }'
}
# moved_from_still FILE: the scene of FILE differs from the picture $still.
moved_from_still() { [ "$(scene_changed "$still" "$1")" -ge "$MOVED_PIXELS" ]; }
# The pixels a character walking across the floor changes, well above what a still scene does.
MOVED_PIXELS=300
# settled_on_7: after the landing on level 7, photographs until two pictures a second apart show
# the same scene with the player standing on a booster (the camera has caught up with the fall's
# end); the later picture is in LAST_SHOT.
settled_on_7() {
    local deadline=$((SECONDS + 60)) before after changed
    before=$(shot "settling") || exit 1
    while true; do
        sleep 1
        after=$(shot "settling") || exit 1
        changed=$(scene_changed "$before" "$after")
        if on_booster 7 "$after" && [ "$changed" -lt 50 ]; then
            LAST_SHOT=$after
            return 0
        fi
        [ "$SECONDS" -lt "$deadline" ] || fail "the scene on floor 7 did not settle within 60 s ($changed pixels changing, $after)"
        before=$after
    done
}

# climb_up: standing on level 7 (all boosters), a jump to level 8, a jump from its boosters to
# the top; waits for the summit screen. The first jump follows the walk at once, so that the
# time of the fast climb holds a single wait for a picture.
climb_up() {
    press space
    wait_for 60 "the player on a booster of floor 8" on_booster 8
    press space
    wait_for 90 "the summit screen" shows_summit
}

# restart_climb: the pause menu's third line, "Restart the climb"; the climb starts with the
# fall from the start.
restart_climb() {
    press Escape
    wait_for 30 "the pause menu" shows_paused
    press Down Down Return
}

step "a tower of ten levels, its chapter starting on level 8"
run="$WORK/run"
data="$run/data"
fixture_tower "$run" solid 10
# Boosters on every cell of levels 7 and 8 (the item layer's row z is line 24 + z).
boosters() {
    awk -v first="$2" -v last="$3" 'NR >= first && NR <= last { out = ""; for (i = 0; i < 21; i++) out = out "1 "; print out; next } { print }' \
        "$1" > "$1.new" && mv "$1.new" "$1" || fail "cannot write the boosters into $1"
}
# Boosters as low slabs: a ghost walking over them is never hidden inside one.
box_mesh "$data/jump.msh.box" && awk 'NF == 8 && $7 == 60 { $7 = 5 } { print }' "$data/jump.msh.box" > "$data/jump.msh" &&
    rm "$data/jump.msh.box" || fail "cannot write the boosters' mesh"
boosters "$data/level007.map" 24 44
boosters "$data/level008.map" 24 44
# A lighter climber than the fixture's, so that its see-through ghost stands out on the floor.
fixture_texture "$data/climber.png" '#c09050' '#5090b0'
echo "texture climber" > "$data/blobbyguy.mshattr"
cat > "$data/chapters.txt" <<'EOF'
# The climb starts in no chapter; the boosters' chapter is reached on the way to the top.
8 item 1 | Boosters | Space on a booster jumps to the next level
EOF
exe=$(program vertigon-windowed)

step "the first climb: land, wait, walk aside, stand, jump to the top"
start_game "$exe" "$run" 800
wait_for 60 "the player standing on floor 7" landed_on 7
# The ghost of this climb stands with the player for a while, then walks aside and stands
# there for long before it jumps: longer than a loaded machine's pictures may delay the fast
# climb.
sleep 3
hold Left 1.0
sleep 10
aside=$(shot "aside")
on_booster 7 "$aside" || fail "the player does not stand on a booster of floor 7 ($aside)"
climb_up
shows_new_best "$LAST_SHOT" || fail "the first climb of the tower is not shown as NEW BEST ($LAST_SHOT)"
has_text "$LAST_SHOT" 44 29 200 "$WHITE" || fail "the summit screen lists no split for the chapter ($LAST_SHOT)"
[ "$(split_colour_count "$LAST_SHOT" "$SPLIT_GREEN")" -lt 3 ] && [ "$(split_colour_count "$LAST_SHOT" "$SPLIT_RED")" -lt 3 ] ||
    fail "the first climb's split is set against a best split, with none kept before it ($LAST_SHOT)"
first=$(awk '$1 == "tower" { print $3 }' "$data/records.txt" 2>/dev/null)
[[ "$first" =~ ^[0-9.]+$ ]] || fail "data/records.txt holds no tower line: $(cat "$data/records.txt" 2>&1)"
best_replays=("$data"/replays/best-*.replay)
[ -f "${best_replays[0]}" ] || fail "no best replay in data/replays/: $(ls "$data/replays" 2>&1)"
log "the first climb took $first s"

step "Space, a new climb: the player stands still, the ghost walks off"
press space
wait_for 60 "the player standing on floor 7 again" landed_on 7
settled_on_7
still=$LAST_SHOT
begun=$SECONDS
wait_for 90 "the ghost walking off while the player stands still" moved_from_still
ghost_seconds=$((SECONDS - begun))
log "the ghost moved $ghost_seconds s after the scene settled ($(scene_changed "$still" "$LAST_SHOT") pixels)"
floor_is 7 "$LAST_SHOT" || fail "the player left floor 7 ($LAST_SHOT)"

step "Restart the climb, G in the fall: no ghost, and the scene stays as it is"
restart_climb
press g
wait_for 60 "the player standing on floor 7 after the restart" landed_on 7
settled_on_7
still=$LAST_SHOT
watch_seconds=$((ghost_seconds * 2 + 8))
until_time=$((SECONDS + watch_seconds))
most=0
while [ "$SECONDS" -lt "$until_time" ]; do
    sleep 0.5
    later=$(shot "ghost-off")
    changed=$(scene_changed "$still" "$later")
    [ "$changed" -lt "$MOVED_PIXELS" ] || fail "the scene changed with the ghost off: $changed pixels ($still, $later)"
    [ "$changed" -gt "$most" ] && most=$changed
done
log "with the ghost off, at most $most pixels changed in $watch_seconds s"
floor_is 7 "$later" || fail "the player left floor 7 ($later)"
[ -f "$XDG_CONFIG_HOME/vertigon/settings.ini" ] && grep -q 'ghost = no' "$XDG_CONFIG_HOME/vertigon/settings.ini" ||
    fail "G did not keep the ghost off in settings.ini"

step "Restart the climb, G in the fall (the ghost on again), walk at once: NEW BEST and the split ahead"
restart_climb
press g
wait_for 60 "the player standing on floor 7 after the restart" landed_on 7
hold Left 1.0
climb_up
shows_new_best "$LAST_SHOT" || fail "the faster climb is not shown as NEW BEST ($LAST_SHOT)"
wait_for 20 "the chapter's split ahead of the best's, in green" shows_split_ahead
second=$(awk '$1 == "tower" { print $3 }' "$data/records.txt")
log "the second climb took $second s"
awk -v a="$second" -v b="$first" 'BEGIN { exit !(a < b) }' ||
    fail "the best time kept ($second s) is not the faster climb's (the first took $first s)"
grep -q '^splits [0-9a-f]\{16\} [0-9.]*$' "$data/records.txt" ||
    fail "data/records.txt holds no splits line: $(cat "$data/records.txt")"

step "Quit to the title, Replays, the best climb: it plays to its summit"
press Escape
wait_for 30 "the pause menu" shows_paused
press Up Up Return
wait_for 60 "the title screen, Climb selected" title_selects 0
press Down Down Down
wait_for 30 "the title screen, Replays selected" title_selects 3
press Return
wait_for 30 "the Replays page, the best climb first" shows_replays
press Return
wait_for 60 "the replay's player on floor 7" floor_is 7
wait_for 120 "the replay's player climbing above floor 7" floor_above 7
wait_for 120 "the replay's summit screen, ESC: BACK TO THE TITLE" shows_replay_summit
shows_new_best "$LAST_SHOT" && fail "a replay watched is shown as NEW BEST ($LAST_SHOT)"
press Escape
wait_for 30 "the title screen after the replay" shows_title

step "Quit from the title"
press Escape
expect_exit_status 0 "Escape on the title screen"
expect_no_sanitizer_report
grep -c '^tower ' "$data/records.txt" | grep -qx 1 || fail "data/records.txt does not hold one tower line"
pass
