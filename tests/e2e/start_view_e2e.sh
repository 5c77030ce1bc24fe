#!/usr/bin/env bash
# The start shows the way: with the shipped tower, once the player has landed on the start
# plaza of level 7 and the follow camera has settled, the picture shows the player (its pink
# body) in the middle and, above it on the screen (further along -z, up the plaza), the first
# jump booster (its orange and yellow pad); the tower's pillars hide neither.
#
# The colours are found by hue rather than exact values, since the lights shade every surface:
# the booster's pad is strongly saturated orange to yellow (hue 10 to 50 degrees, saturation
# above 0.75), which nothing else near the start is; the player's body is a paler pink (hue 300
# to 345 degrees, saturation 0.3 to 0.75), which the tinted floor never reaches.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# colour_region FILE FAMILY: "count left right top bottom" of the pixels of one colour family
# (booster or player) in the scene (the window without its bottom text line); -1s when none.
# Every other pixel of every other row is read (unblended), which is plenty for shapes this
# size and four times quicker; counts and positions are given in whole-picture pixels.
colour_region() {
    convert "$1" -crop "${WIN_W}x$((WIN_H - 40))+0+0" +repage -sample 50% -depth 8 txt:- |
        awk -v family="$2" -v every=2 '
        function hue(r, g, b, hi, lo) {
            if (hi == lo) return 0
            if (hi == r) h = 60 * (g - b) / (hi - lo)
            else if (hi == g) h = 60 * (2 + (b - r) / (hi - lo))
            else h = 60 * (4 + (r - g) / (hi - lo))
            return h < 0 ? h + 360 : h
        }
        /^[0-9]/ {
            split($1, at, /[,:]/)
            colour = $2; gsub(/[()]/, "", colour); split(colour, c, ",")
            r = c[1] / 255; g = c[2] / 255; b = c[3] / 255
            hi = r; if (g > hi) hi = g; if (b > hi) hi = b
            lo = r; if (g < lo) lo = g; if (b < lo) lo = b
            sat = hi > 0 ? (hi - lo) / hi : 0
            h = hue(r, g, b, hi, lo)
            if (family == "booster") found = sat > 0.75 && hi > 0.25 && h >= 10 && h <= 50
            else found = sat > 0.3 && sat < 0.75 && hi > 0.45 && h >= 300 && h <= 345
            if (!found) next
            x = at[1] * every; y = at[2] * every
            if (n == 0 || x < left) left = x
            if (n == 0 || x > right) right = x
            if (n == 0 || y < top) top = y
            if (n == 0 || y > bottom) bottom = y
            n++
        }
        END { if (n == 0) print 0, -1, -1, -1, -1; else print n * every * every, left, right, top, bottom }'
}

run="$WORK/run"
shipped_data "$run" || fail "the project has no content in data/"
start_game "$(program vertigon-windowed)" "$run"

step "the player lands on the start plaza and the camera settles"
wait_for 60 "status line 'Floor: 7' without 'GET READY!'" landed_on 7
# The help stops the climb's clock, whose figures would keep the picture changing; the scene
# goes on, so the camera settles, and the help's white lines keep to the left.
press F1
wait_still 20 "start-view"
view=$LAST_SHOT

step "the player and the first booster are both in view"
read -r players pleft pright ptop pbottom <<< "$(colour_region "$view" player)"
read -r boosters bleft bright btop bbottom <<< "$(colour_region "$view" booster)"
log "player: $players pixels in x $pleft-$pright, y $ptop-$pbottom; booster: $boosters pixels in x $bleft-$bright, y $btop-$bbottom"
[ "$players" -ge 1500 ] || fail "the player's pink shows in only $players pixels ($view)"
middle=$((WIN_W / 2))
[ "$pleft" -lt "$middle" ] && [ "$pright" -gt "$middle" ] ||
    fail "the player is not in the middle of the picture (x $pleft-$pright, $view)"
[ "$boosters" -ge 600 ] || fail "the booster's pad shows in only $boosters pixels ($view)"
[ "$bbottom" -lt "$ptop" ] || fail "the booster is not above the player on the screen ($view)"
[ "$bleft" -lt "$pright" ] && [ "$bright" -gt "$pleft" ] ||
    fail "the booster is not straight ahead of the player (x $bleft-$bright, $view)"

quit_from_play
expect_exit_status 0 "Quit the game while playing"
expect_no_sanitizer_report
pass
