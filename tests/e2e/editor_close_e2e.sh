#!/usr/bin/env bash
# A window close request never loses edits: run as an unprivileged user whose recovery folder
# cannot be written, the game meets a close request in the editor with unsaved edits by
# staying open with the NOT KEPT warning (yellow, on the notice line); a second close request
# then ends it with status 0. The level file is untouched throughout.
#
# Root ignores file modes, so the game runs as nobody, on files nobody owns, in a scratch
# folder nobody can reach, with a program copied there (the build tree may sit under a
# folder only root can enter).
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

LEVEL_W=11
LEVEL_D=11

if [ "$(id -u)" = 0 ]; then
    id nobody > /dev/null 2>&1 && getent group nogroup > /dev/null && command -v setpriv > /dev/null ||
        fail "needs the user nobody, the group nogroup and setpriv to run the game unprivileged"
    GAME_AS=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi

chmod 0755 "$WORK"
run="$WORK/run"
data="$run/data"
fixture_tower "$run" solid
mkdir -p "$WORK/bin"
cp "$(program vertigon-windowed)" "$WORK/bin/vertigon-windowed"
cp "$data/level000.map" "$WORK/original-level000.map"
# The recovery folder belongs to root and is read-only to everyone else.
mkdir "$data/recovery"
if [ "$(id -u)" = 0 ]; then
    chown -R nobody:nogroup "$run"
    chown root:root "$data/recovery"
fi
chmod 0555 "$data/recovery"

start_game "$WORK/bin/vertigon-windowed" "$run"
wait_for 60 "the first frame (status line 'Floor: 7')" floor_is 7

step "paint tile 1 on cell (7, 4) of level 0"
paint_first_tile 7 4

step "a close request: the copy cannot be written, so the game stays with the NOT KEPT warning"
xhelper close "$GAME_WIN" || fail "cannot send the close request"
wait_for 20 "the NOT KEPT warning on the notice line" shows_notice_warning
sleep 2
game_running || fail "the close request ended the game although the edits could not be kept"
LAST_SHOT=$(shot "still-open") || exit 1
shows_notice_warning "$LAST_SHOT" || fail "the warning is gone ($LAST_SHOT)"
grep -q "data/level000.map: unsaved edits could not be kept, cannot write data/recovery/level000.map\..* (Permission denied)" \
    "$GAME_RUN/stderr.txt" || fail "standard error does not say why the edits could not be kept"

step "a second close request ends the game"
xhelper close "$GAME_WIN" || fail "cannot send the second close request"
expect_exit_status 0 "the second close request"
cmp -s "$data/level000.map" "$WORK/original-level000.map" || fail "the level file changed"
[ -z "$(ls -A "$data/recovery")" ] || fail "something was written into the read-only recovery folder"
expect_no_sanitizer_report
pass
