# Shared steps of the end-to-end scenarios. Each scenario script is run as
#     bash <scenario>_e2e.sh <build dir> <source dir>
# on an X server of its own (e2e_init starts it), and drives the shipped programs as a player
# would: it starts one in a scratch folder holding its own data/ folder, finds its window, sends
# keys and mouse actions with xdotool, photographs the window with ImageMagick and reads the
# pictures. With a server to itself no scenario sees another's windows, focus or pointer, so
# scenarios run side by side.
#
# Nothing is left running: every game is started under `timeout` in its own process group,
# and the exit trap ends those groups and the X server. The scratch folder is removed when the
# scenario passes and kept (with its screenshots and the game's output) when it fails.

set -uo pipefail

E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2E_NAME=$(basename "$0" .sh)
BUILD_DIR=""
SOURCE_DIR=""
WORK=""
GAME_PID=""
GAME_WIN=""
GAME_RUN=""
GAME_STATUS=""
E2E_PASSED=0
X_SERVER_PID=""
declare -a STARTED_GROUPS=()
# A command and its arguments put before the game, e.g. to run it as another user.
declare -a GAME_AS=()
# The options every started game gets: --climb starts the climb without the title screen.
declare -a GAME_ARGS=(--climb)

# Window and overlay geometry of the windowed presets.
WIN_W=1024
WIN_H=768
CAPTION="Vertigon by Quillmoss"

# Text colours of the heads-up display, as they land in the 24-bit window.
WHITE="255 255 255"
RED="255 0 0"
STATUS_BLUE="128 128 255"

log() { echo "[$E2E_NAME] $*"; }
step() { echo "[$E2E_NAME] -- $*"; }

fail() {
    echo "[$E2E_NAME] FAIL: $*" >&2
    if [ -n "$GAME_RUN" ] && [ -d "$GAME_RUN" ]; then
        for f in stdout.txt stderr.txt; do
            if [ -s "$GAME_RUN/$f" ]; then
                echo "[$E2E_NAME] game $f (last lines):" >&2
                tail -n 20 "$GAME_RUN/$f" | sed 's/^/    /' >&2
            fi
        done
    fi
    if [ -n "$WORK" ]; then
        echo "[$E2E_NAME] screenshots and game output kept in $WORK" >&2
    fi
    exit 1
}

pass() {
    E2E_PASSED=1
    log "PASS"
    exit 0
}

cleanup() {
    local group
    for group in "${STARTED_GROUPS[@]}"; do
        kill -TERM -- "-$group" 2>/dev/null || true
    done
    for group in "${STARTED_GROUPS[@]}"; do
        local i
        for i in $(seq 1 50); do
            kill -0 -- "-$group" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL -- "-$group" 2>/dev/null || true
    done
    if [ -n "$X_SERVER_PID" ]; then
        kill -TERM "$X_SERVER_PID" 2>/dev/null || true
        wait "$X_SERVER_PID" 2>/dev/null || true
    fi
    if [ "$E2E_PASSED" = 1 ] && [ -n "$WORK" ]; then
        rm -rf "$WORK"
    fi
}

# e2e_init "$@": reads the two arguments, checks the tools, makes the scratch folder, installs
# the exit trap and starts the scenario's own X server (DISPLAY names it).
e2e_init() {
    [ $# -ge 2 ] || { echo "usage: bash $0 <build dir> <source dir>" >&2; exit 2; }
    BUILD_DIR=$(cd "$1" && pwd) || exit 2
    SOURCE_DIR=$(cd "$2" && pwd) || exit 2
    trap cleanup EXIT
    trap 'exit 130' INT TERM
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/vertigon-$E2E_NAME.XXXXXX") || exit 2
    local tool
    for tool in Xvfb xdotool import convert compare timeout awk; do
        command -v "$tool" >/dev/null || fail "the tool '$tool' is not installed"
    done
    start_x_server
    x xdotool getdisplaygeometry >/dev/null 2>&1 || fail "cannot reach the X display $DISPLAY"
    log "scratch folder $WORK, display $DISPLAY"
}

# Seconds an X server may take to come up on a loaded machine.
X_SERVER_START_SECONDS=60

# start_x_server: starts an Xvfb of the scenario's own and points DISPLAY at it. The server
# picks a free display number itself and writes it to the descriptor given with -displayfd
# once it accepts connections, so scenarios started at the same moment never race for a
# number. -noreset: SDL closes its first connection and reconnects at once, which a server
# that resets when its last client leaves would refuse.
start_x_server() {
    local number_file="$WORK/.x-display" number="" i
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
        3> "$number_file" > "$WORK/xvfb.txt" 2>&1 &
    X_SERVER_PID=$!
    for i in $(seq 1 $((X_SERVER_START_SECONDS * 10))); do
        # The number is complete once its line ends.
        if [ "$(tail -c 1 "$number_file" 2>/dev/null | od -An -c | tr -d ' ')" = '\n' ]; then
            read -r number < "$number_file"
            break
        fi
        kill -0 "$X_SERVER_PID" 2>/dev/null ||
            fail "the X server ended at start: $(tail -n 5 "$WORK/xvfb.txt" | tr '\n' ' ')"
        sleep 0.1
    done
    [[ "$number" =~ ^[0-9]+$ ]] || fail "the X server gave no display number within $X_SERVER_START_SECONDS s"
    export DISPLAY=":$number"
}

# x COMMAND...: runs an X client tool (xdotool, import, the X helper). An X server started
# without -noreset (xvfb-run's default) resets whenever its last client leaves and refuses
# connections meanwhile; a tool that could not open the display did nothing yet, so it is
# simply tried again.
x() {
    local attempt status errors="$WORK/.x-errors.$BASHPID"
    for attempt in 1 2 3 4 5; do
        "$@" 2> "$errors"
        status=$?
        if [ "$status" -eq 0 ] || ! grep -qiE "open (the x )?display|open x server" "$errors"; then
            break
        fi
        sleep 0.5
    done
    cat "$errors" >&2
    rm -f "$errors"
    return "$status"
}

# program NAME: path of a shipped program in the build folder.
program() {
    local path="$BUILD_DIR/$1"
    [ -x "$path" ] || fail "$path has not been built"
    echo "$path"
}

# e2e_helper NAME: path of a helper of the scenarios (xhelper, keep_libraries.so), built by
# the project's build into tests/e2e/ of the build folder.
e2e_helper() {
    local path="$BUILD_DIR/tests/e2e/$1"
    [ -f "$path" ] || fail "$path has not been built"
    echo "$path"
}

# ---------------------------------------------------------------------------------------------
# Content: a small fixture tower written from scratch, or a copy of the shipped data/.

# fixture_level FILE WIDTH DEPTH KIND
#   empty  no tiles, no items
#   solid  tile 1 (plain floor) everywhere
#   hole   solid, but the 4 x 4 cells around the tower's axis are empty: a character
#          dropped at x = z = 0 falls through
#   frame  tile 1 on the border cells only, a save point (item 3) in one border cell
# Written in the canonical layout of level files (every value followed by one space, an
# empty line after each layer), so that a save of the unchanged grid gives the same bytes.
fixture_level() {
    awk -v w="$2" -v d="$3" -v kind="$4" 'BEGIN {
        printf "%d %d 2\n", w, d
        for (layer = 0; layer < 2; layer++) {
            for (z = 0; z < d; z++) {
                for (x = 0; x < w; x++) {
                    v = 0
                    border = (x == 0 || z == 0 || x == w - 1 || z == d - 1)
                    nearAxis = (x >= w / 2 - 2 && x < w / 2 + 2 && z >= d / 2 - 2 && z < d / 2 + 2)
                    if (layer == 0 && (kind == "solid" || (kind == "hole" && !nearAxis) || (kind == "frame" && border)))
                        v = 1
                    if (layer == 1 && kind == "frame" && x == 0 && z == 0)
                        v = 3
                    printf "%d ", v
                }
                printf "\n"
            }
            printf "\n"
        }
    }' > "$1"
}

# A flat square tile, 100 by 100 on the plane y = 0, facing up (counter-clockwise from above).
quad_mesh() {
    cat > "$1" <<'EOF'
2
0 0 0 1 0 -50 0 -50
0 1 0 1 0 -50 0 50
1 1 0 1 0 50 0 50
0 0 0 1 0 -50 0 -50
1 1 0 1 0 50 0 50
1 0 0 1 0 50 0 -50
EOF
}

# A box 60 wide and 60 high standing on y = 0, every face counter-clockwise from outside.
box_mesh() {
    awk 'function v(s, t, nx, ny, nz, x, y, z) { printf "%g %g %g %g %g %g %g %g\n", s, t, nx, ny, nz, x, y, z }
    function face(nx, ny, nz, ax, ay, az, bx, by, bz, cx, cy, cz, dx, dy, dz) {
        v(0, 0, nx, ny, nz, ax, ay, az); v(1, 0, nx, ny, nz, bx, by, bz); v(1, 1, nx, ny, nz, cx, cy, cz)
        v(0, 0, nx, ny, nz, ax, ay, az); v(1, 1, nx, ny, nz, cx, cy, cz); v(0, 1, nx, ny, nz, dx, dy, dz)
    }
    BEGIN {
        h = 30; t = 60
        print 12
        face(0, 1, 0,  -h, t, h,   h, t, h,   h, t, -h,  -h, t, -h)
        face(0, -1, 0, -h, 0, -h,  h, 0, -h,  h, 0, h,   -h, 0, h)
        face(0, 0, 1,  -h, 0, h,   h, 0, h,   h, t, h,   -h, t, h)
        face(0, 0, -1, h, 0, -h,   -h, 0, -h, -h, t, -h, h, t, -h)
        face(1, 0, 0,  h, 0, h,    h, 0, -h,  h, t, -h,  h, t, h)
        face(-1, 0, 0, -h, 0, -h,  -h, 0, h,  -h, t, h,  -h, t, -h)
    }' > "$1"
}

# Textures: dark checkerboards, so that no lit pixel of the scene reaches the pure white,
# pure red or status-line blue of the texts drawn over it.
fixture_texture() {
    convert -size 64x64 pattern:checkerboard +level-colors "$2,$3" \
        \( -size 64x64 gradient:'#000000-#181818' \) -compose plus -composite "PNG24:$1" ||
        fail "ImageMagick could not write the fixture texture $1"
}

# Lighting programs for the preset that uses them: per-vertex diffuse light from the first
# light position (world coordinates, turned into eye space with program matrix 0) times the
# texture.
fixture_programs() {
    cat > "$1/vtxLight.txt" <<'EOF'
!!ARBvp1.0
ATTRIB position = vertex.position;
ATTRIB normal = vertex.normal;
PARAM mvp[4] = { state.matrix.mvp };
PARAM modelView[4] = { state.matrix.modelview };
PARAM normalMatrix[4] = { state.matrix.modelview.invtrans };
PARAM view[4] = { state.matrix.program[0] };
PARAM light = program.local[0];
PARAM ambient = { 0.3, 0.3, 0.35, 1.0 };
PARAM diffuse = { 0.7, 0.7, 0.6, 0.0 };
PARAM zero = { 0.0, 0.0, 0.0, 0.0 };
TEMP eye, n, toLight, lightEye, lit;
DP4 result.position.x, mvp[0], position;
DP4 result.position.y, mvp[1], position;
DP4 result.position.z, mvp[2], position;
DP4 result.position.w, mvp[3], position;
DP4 eye.x, modelView[0], position;
DP4 eye.y, modelView[1], position;
DP4 eye.z, modelView[2], position;
DP3 n.x, normalMatrix[0], normal;
DP3 n.y, normalMatrix[1], normal;
DP3 n.z, normalMatrix[2], normal;
DP3 n.w, n, n;
RSQ n.w, n.w;
MUL n.xyz, n, n.w;
DP4 lightEye.x, view[0], light;
DP4 lightEye.y, view[1], light;
DP4 lightEye.z, view[2], light;
SUB toLight.xyz, lightEye, eye;
DP3 toLight.w, toLight, toLight;
RSQ toLight.w, toLight.w;
MUL toLight.xyz, toLight, toLight.w;
DP3 lit.x, n, toLight;
MAX lit.x, lit.x, zero.x;
MAD result.color, lit.x, diffuse, ambient;
MOV result.texcoord[0], vertex.texcoord[0];
END
EOF
    cat > "$1/frgLight.txt" <<'EOF'
!!ARBfp1.0
TEMP texel;
TEX texel, fragment.texcoord[0], texture[0], 2D;
MUL result.color, texel, fragment.color;
END
EOF
}

# fixture_tower DIR KIND [LEVELS]: a complete data/ folder in DIR: LEVELS levels (8 unless
# given), so that the start position (0, 3800, 0) lies over level 7, which is 21 by 21 cells of
# KIND (solid: the player lands there; hole: it falls past the tower). Level 0 is an 11 by 11
# frame for the editor; levels 1 to 6 are empty, levels above 7 solid. Every mesh the game
# loads is there (tiles as flat squares, items and the player as boxes, an empty tower
# section), with textures and lighting programs.
fixture_tower() {
    local data="$1/data" kind="$2" levels="${3:-8}" k name
    mkdir -p "$data"
    echo "$levels" > "$data/world.txt"
    fixture_level "$data/level000.map" 11 11 frame
    for k in 1 2 3 4 5 6; do
        fixture_level "$data/$(printf 'level%03d.map' "$k")" 21 21 empty
    done
    fixture_level "$data/level007.map" 21 21 "$kind"
    for ((k = 8; k < levels; k++)); do
        fixture_level "$data/$(printf 'level%03d.map' "$k")" 21 21 solid
    done
    for name in basetile icetile uptile downtile lefttile righttile magtile savetile; do
        quad_mesh "$data/$name.msh"
        echo "texture floor" > "$data/$name.mshattr"
    done
    for name in jump evilguy savep blobbyguy; do
        box_mesh "$data/$name.msh"
        echo "texture thing" > "$data/$name.mshattr"
    done
    echo 0 > "$data/towersection.msh"
    fixture_texture "$data/floor.png" '#402810' '#204868'
    fixture_texture "$data/thing.png" '#602020' '#206020'
    fixture_texture "$data/test.png" '#303030' '#505050'
    fixture_programs "$data"
}

# shipped_data DIR: copies the project's data/ folder into DIR (never touching the tracked
# files); returns 1 when the project has no content yet.
shipped_data() {
    [ -f "$SOURCE_DIR/data/world.txt" ] && [ -f "$SOURCE_DIR/data/basetile.msh" ] || return 1
    mkdir -p "$1"
    cp -R "$SOURCE_DIR/data" "$1/data"
}

# ---------------------------------------------------------------------------------------------
# Running the program.

# scratch_keep_libraries: path of a copy of the built keep_libraries.so in the scratch folder,
# which a program run as another user can read even when the build tree lies under a folder
# only root can enter.
scratch_keep_libraries() {
    local keep="$WORK/keep_libraries.so" built
    if [ ! -f "$keep" ]; then
        built=$(e2e_helper keep_libraries.so) || exit 1
        cp "$built" "$keep" && chmod 0644 "$keep" || fail "cannot copy $built into $WORK"
    fi
    echo "$keep"
}

# game_environment PROGRAM: the environment the program runs in, as arguments for env: the
# library of keep_libraries.cpp preloaded (behind the AddressSanitizer runtime when the
# program is a sanitized build, which needs its runtime first).
game_environment() {
    local keep asan
    keep=$(scratch_keep_libraries) || exit 1
    asan=$(ldd "$1" 2>/dev/null | awk '$1 ~ /^libasan\.so/ { print $3 }')
    echo "LD_PRELOAD=${asan:+$asan:}$keep"
}

# The game draws as many frames as it can, so it takes any time the machine has; at a lower
# priority than the scenario's tools it leaves them what they need to photograph and read the
# window on a busy machine. Its clock is real time, so a busy game shows fewer frames, not a
# slower climb.
GAME_NICENESS=10

# launch_game PROGRAM SECONDS PRELOAD: starts the program in GAME_RUN in the background under
# a time bound, in its own process group that the exit trap ends. Sets GAME_PID.
launch_game() {
    GAME_STATUS=""
    (cd "$GAME_RUN" && exec timeout -k 5 "$2" ${GAME_AS[@]+"${GAME_AS[@]}"} nice -n "$GAME_NICENESS" env "$3" "$1" ${GAME_ARGS[@]+"${GAME_ARGS[@]}"} > stdout.txt 2> stderr.txt) &
    GAME_PID=$!
    STARTED_GROUPS+=("$GAME_PID")
    log "started $(basename "$1") (pid $GAME_PID) in $GAME_RUN"
}

# start_game PROGRAM RUNDIR [SECONDS]: starts the program in RUNDIR (which holds data/) in the
# background, with its output in RUNDIR/stdout.txt and stderr.txt, ended after SECONDS at the
# latest; waits for its window and gives it the keyboard focus. Sets GAME_PID, GAME_WIN.
start_game() {
    local exe="$1" limit="${3:-200}" attempt preload
    GAME_RUN="$2"
    preload=$(game_environment "$exe") || exit 1
    for attempt in 1 2 3; do
        launch_game "$exe" "$limit" "$preload"
        find_window && break
        # The same refused connection as in x(): SDL could not open the display (or, without
        # it, fell back to a video driver that has no OpenGL).
        log "the game could not connect to the X server; starting it again"
        wait "$GAME_PID"
        [ "$attempt" -lt 3 ] || fail "the game could not connect to the X server three times"
        sleep 1
    done
    focus_game
}

# run_to_end PROGRAM RUNDIR [SECONDS]: runs the program in RUNDIR until it ends by itself
# (within SECONDS); its exit status is in GAME_STATUS, its output in RUNDIR/stdout.txt and
# stderr.txt.
run_to_end() {
    local exe="$1" limit="${3:-60}" attempt preload
    GAME_RUN="$2"
    preload=$(game_environment "$exe") || exit 1
    for attempt in 1 2 3; do
        launch_game "$exe" "$limit" "$preload"
        wait_exit $((limit + 10)) || fail "the game did not end by itself"
        grep -qiE "x11 display|opengl not available" "$GAME_RUN/stdout.txt" "$GAME_RUN/stderr.txt" || return 0
        log "the game could not connect to the X server; starting it again"
        sleep 1
    done
    fail "the game could not connect to the X server three times"
}

# Waits (at most a minute) for exactly one window with the game's caption. Returns 1 when the
# game ended because it could not open the display.
find_window() {
    local i ids count
    GAME_WIN=""
    for i in $(seq 1 300); do
        ids=$(x xdotool search --name "^${CAPTION}\$" 2>/dev/null || true)
        count=$(printf '%s\n' "$ids" | grep -c . || true)
        if [ "$count" -eq 1 ]; then
            GAME_WIN=$ids
            return 0
        fi
        [ "$count" -gt 1 ] && fail "$count windows captioned '$CAPTION' on $DISPLAY: another game is running there"
        if ! game_running; then
            if grep -qiE "x11 display|opengl not available" "$GAME_RUN/stdout.txt" "$GAME_RUN/stderr.txt" 2>/dev/null; then
                return 1
            fi
            fail "the game ended before its window appeared"
        fi
        sleep 0.2
    done
    fail "no window captioned '$CAPTION' within a minute"
}

focus_game() {
    x xdotool windowfocus --sync "$GAME_WIN" 2>/dev/null || fail "cannot give the game window the focus"
}

game_running() {
    [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null
}

window_exists() {
    x xdotool getwindowname "$1" >/dev/null 2>&1
}

# wait_exit SECONDS: waits for the game to end by itself; sets GAME_STATUS (its exit status;
# 124 or above means the time bound or a signal ended it). Returns 1 when it is still running.
wait_exit() {
    local i tries=$(( $1 * 10 ))
    for i in $(seq 1 "$tries"); do
        if ! game_running; then
            wait "$GAME_PID"
            GAME_STATUS=$?
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# expect_exit_status WANTED WHAT: the game ends by itself within 30 s with that status.
expect_exit_status() {
    wait_exit 30 || fail "$2: the game is still running 30 s later"
    [ "$GAME_STATUS" = "$1" ] || fail "$2: the game ended with status $GAME_STATUS, not $1"
    if window_exists "$GAME_WIN"; then
        fail "$2: the game ended but its window is still there"
    fi
}

# A sanitized build reports on standard error; any report fails the scenario.
expect_no_sanitizer_report() {
    local err="$GAME_RUN/stderr.txt"
    if [ -f "$err" ] && grep -qE 'Sanitizer|runtime error:' "$err"; then
        fail "the game printed a sanitizer report"
    fi
}

# ---------------------------------------------------------------------------------------------
# Keyboard and mouse, sent through the X server's test extension to the focused game window.

press() {
    focus_game
    x xdotool key --delay 60 "$@" || fail "xdotool could not send the keys $*"
}

# hold KEY SECONDS: keeps a key down for a while (the game reads held keys every frame).
hold() {
    focus_game
    x xdotool keydown "$1" && sleep "$2" && x xdotool keyup "$1" || fail "xdotool could not hold $1"
}

mouse_to() {
    x xdotool mousemove --window "$GAME_WIN" "$1" "$2" || fail "xdotool could not move the mouse"
}

# click BUTTON: the button (1 left, 2 middle, 3 right) pressed and let go at once, as a quick
# person clicks: the game takes the click from its event, however short.
click() {
    x xdotool click "$1" || fail "xdotool could not click button $1"
}

# ---------------------------------------------------------------------------------------------
# Pictures.

# shot NAME: photographs the game window into $WORK/NN-NAME.png and prints the path.
shot() {
    # Numbered through a file: shot runs in a command substitution, a subshell.
    local count file
    count=$(( $(cat "$WORK/.shots" 2>/dev/null || echo 0) + 1 ))
    echo "$count" > "$WORK/.shots"
    file=$(printf '%s/%03d-%s.png' "$WORK" "$count" "$1")
    x import -window "$GAME_WIN" "$file" 2>/dev/null || fail "cannot photograph the game window ($1)"
    echo "$file"
}

# probe MODE FILE X Y W H "R G B" [TOLERANCE]: runs probe.awk over a region of a picture.
probe() {
    local mode=$1 file=$2 x=$3 y=$4 w=$5 h=$6 colour=$7 tol=${8:-6}
    local r g b
    read -r r g b <<< "$colour"
    convert "$file" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 txt:- |
        awk -v mode="$mode" -v r="$r" -v g="$g" -v b="$b" -v tol="$tol" \
            -v glyphs="$E2E_DIR/glyphs.txt" -f "$E2E_DIR/probe.awk"
}

# Overlay space runs from -100 to 100 on both axes, whatever the window size.
overlay_col() { awk -v x="$1" -v w="$WIN_W" 'BEGIN { printf "%d", (x + 100) / 200 * w }'; }
overlay_row() { awk -v y="$1" -v h="$WIN_H" 'BEGIN { printf "%d", (100 - y) / 200 * h }'; }

# text_span FILE OX OY WIDTH "R G B": "count first last" of the pixels of that colour in the
# band of the text line whose start is at overlay (OX, OY), WIDTH pixels from a little left of
# its start. The first column tells one text from another drawn at a different place.
text_span() {
    local col row left
    col=$(overlay_col "$2"); row=$(overlay_row "$3")
    left=$((col - 12)); [ "$left" -lt 0 ] && left=0
    probe span "$1" "$left" $((row - 14)) "$4" 19 "$5" | awk -v left="$left" '{
        if ($1 == 0) print 0, -1, -1; else print $1, $2 + left, $3 + left }'
}

# has_text FILE OX OY WIDTH "R G B": a line of that colour starts within 3 pixels of the
# column of overlay x = OX, on the line whose base is at overlay y = OY.
has_text() {
    local count first
    read -r count first _ <<< "$(text_span "$@")"
    [ "$count" -ge 40 ] && [ "$first" -ge $(($(overlay_col "$2") - 3)) ] && [ "$first" -le $(($(overlay_col "$2") + 3)) ]
}

# no_text FILE OX OY WIDTH "R G B": hardly a pixel of that colour on that line.
no_text() {
    local count
    read -r count _ <<< "$(text_span "$@")"
    [ "$count" -lt 10 ]
}

# read_line FILE OX OY WIDTH "R G B": the text line of that colour starting at overlay
# (OX, OY), read back glyph by glyph: digits, "-", "." and brackets come out as themselves,
# other glyphs as "?". A line's glyphs lie between 14 rows above the row of its base and 4 rows
# below it (the brackets reach that far); lines of the overlay are 19 rows apart.
read_line() {
    local col row
    col=$(( $(overlay_col "$2") - 3 )); row=$(overlay_row "$3")
    [ "$col" -lt 0 ] && col=0
    probe text "$1" "$col" $((row - 14)) "$4" 19 "$5" 8
}

# status_line FILE: the status line at the bottom-left, "<fps> fps, ZEPH rocks! Floor: <n>",
# drawn in the colour (0.5, 0.5, 1).
status_line() {
    read_line "$1" -99 -97 480 "$STATUS_BLUE"
}

# line_number FILE OX OY WIDTH "R G B": the first whole number on a text line read back with
# read_line ("Current tile 3 (Insert/Del)" gives 3).
line_number() {
    read_line "$@" | awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^-?[0-9]+$/) { print $i; exit } }'
}

# status_floor FILE: the floor number, the last word of the status line.
status_floor() {
    status_line "$1" | awk '{ print $NF }'
}

# changed_pixels A B: how many pixels of the scene (the window without its bottom text line)
# differ by more than a few percent between two pictures.
changed_pixels() {
    local a="$WORK/.scene-a.png" b="$WORK/.scene-b.png"
    convert "$1" -crop "${WIN_W}x$((WIN_H - 40))+0+0" +repage "$a" &&
        convert "$2" -crop "${WIN_W}x$((WIN_H - 40))+0+0" +repage "$b" || fail "cannot crop $1 and $2"
    # compare prints the count on standard error (in exponent form when it is large).
    compare -metric AE -fuzz 4% "$a" "$b" null: 2>&1 | awk 'NR == 1 { printf "%d", $1 + 0 }'
}

# scene_stats FILE: "distinct-colours largest-share mean" of the scene area of a picture.
scene_stats() {
    local crop="$WORK/.scene.png"
    convert "$1" -crop "${WIN_W}x$((WIN_H - 40))+0+0" +repage "$crop" || fail "cannot crop $1"
    local colours top mean
    colours=$(convert "$crop" -format '%k' info:)
    top=$(convert "$crop" -format '%c' histogram:info:- | awk '{ n = $1 + 0; if (n > top) top = n } END { print top }')
    mean=$(convert "$crop" -format '%[fx:mean]' info:)
    awk -v c="$colours" -v t="$top" -v m="$mean" -v all=$((WIN_W * (WIN_H - 40))) \
        'BEGIN { printf "%d %.3f %.3f\n", c, t / all, m }'
}

# expect_lit_scene FILE WHAT: a lit, textured picture is neither black nor flat: the scene
# holds many distinct colours, no colour covers half of it, and it is clearly brighter than black.
expect_lit_scene() {
    local colours share mean
    read -r colours share mean <<< "$(scene_stats "$1")"
    log "$2: $colours colours, largest colour ${share} of the scene, mean brightness $mean"
    [ "$colours" -ge 500 ] || fail "$2: only $colours distinct colours in the scene ($1)"
    awk -v s="$share" 'BEGIN { exit !(s < 0.5) }' || fail "$2: one colour covers ${share} of the scene ($1)"
    awk -v m="$mean" 'BEGIN { exit !(m > 0.04) }' || fail "$2: the scene is almost black (mean $mean, $1)"
}

# wait_for SECONDS WHAT COMMAND...: photographs the window until COMMAND FILE succeeds on a
# picture; the last picture's path is in LAST_SHOT. Fails with WHAT when time runs out.
LAST_SHOT=""
wait_for() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    while true; do
        game_running || fail "the game ended while waiting for: $what"
        LAST_SHOT=$(shot "wait") || exit 1
        if "$@" "$LAST_SHOT"; then
            return 0
        fi
        [ "$SECONDS" -lt "$deadline" ] || fail "not seen within $seconds s: $what (last picture $LAST_SHOT)"
        sleep 0.2
    done
}

# wait_still SECONDS NAME: photographs until two pictures a second apart show the same scene
# (the cameras have settled); the settled picture's path is in LAST_SHOT.
wait_still() {
    local deadline=$((SECONDS + $1)) before after changed
    before=$(shot "$2") || exit 1
    while true; do
        sleep 1
        after=$(shot "$2") || exit 1
        changed=$(changed_pixels "$before" "$after")
        if [ "$changed" -lt 200 ]; then
            LAST_SHOT=$after
            return 0
        fi
        [ "$SECONDS" -lt "$deadline" ] || fail "the picture did not settle within $1 s ($changed pixels still changing)"
        before=$after
    done
}

# ---------------------------------------------------------------------------------------------
# The X helper (close requests and the cursor image), built with the project.

xhelper() {
    local helper
    helper=$(e2e_helper xhelper) || exit 1
    x "$helper" "$@"
}

# Picture predicates for wait_for (the picture's path comes last).
floor_is() { [ "$(status_floor "$2")" = "$1" ]; }
floor_above() {
    local floor
    floor=$(status_floor "$2")
    [[ "$floor" =~ ^-?[0-9]+$ ]] && [ "$floor" -gt "$1" ]
}
floor_below() {
    local floor
    floor=$(status_floor "$2")
    [[ "$floor" =~ ^-?[0-9]+$ ]] && [ "$floor" -lt "$1" ]
}
shows_get_ready() { has_text "$1" -10 0 140 "$WHITE" && no_text "$1" -25 0 180 "$RED"; }
shows_dead() { has_text "$1" -25 0 180 "$RED" && has_text "$1" -30 -20 320 "$RED"; }
shows_paused() { has_text "$1" -20 0 180 "$WHITE"; }
# The help page: its first line ("HELP"), a middle line and its last line ("ESC: Quit").
shows_help() { has_text "$1" -80 95 240 "$WHITE" && has_text "$1" -80 65 240 "$WHITE" && has_text "$1" -80 35 240 "$WHITE"; }
shows_no_help() { no_text "$1" -80 95 240 "$WHITE" && no_text "$1" -80 65 240 "$WHITE" && no_text "$1" -80 35 240 "$WHITE"; }
# The editor overlay: white lines at the left edge from overlay y = 95 down to y = 55.
shows_editor() { has_text "$1" -100 95 240 "$WHITE" && has_text "$1" -100 75 240 "$WHITE" && has_text "$1" -100 55 240 "$WHITE"; }
shows_no_editor() { no_text "$1" -100 95 240 "$WHITE" && no_text "$1" -100 75 240 "$WHITE" && no_text "$1" -100 55 240 "$WHITE"; }
# landed_on FLOOR FILE: the player stands on that floor: the status line gives it and
# "GET READY!" (shown until the player first stands on a floor) is gone.
landed_on() { floor_is "$1" "$2" && no_text "$2" -10 0 140 "$WHITE"; }

# The editor over level 0 of a fixture level LEVEL_W x LEVEL_D, seen from the editor camera
# at (200, 990, 0) looking straight down the tower.
# cell_pixel X Z: the window pixel "mx my" that shows the centre of cell (X, Z) of level 0.
cell_pixel() {
    awk -v cx="$1" -v cz="$2" -v w="$LEVEL_W" -v d="$LEVEL_D" -v ww="$WIN_W" -v wh="$WIN_H" 'BEGIN {
        pi = atan2(0, -1)
        # The cell centre relative to the camera at (200, 990, 0).
        vx = (cx - w / 2) * 100 - 200; vy = -990; vz = (cz - d / 2) * 100
        # Into the camera frame: the view turns the world by +80 degrees about x.
        a = 80 * pi / 180
        ex = vx; ey = vy * cos(a) - vz * sin(a); ez = vy * sin(a) + vz * cos(a)
        t = sin(35 * pi / 180) / cos(35 * pi / 180)
        ndcX = (ex / -ez) / (t * ww / wh); ndcY = (ey / -ez) / t
        printf "%d %d\n", (ndcX + 1) / 2 * ww + 0.5, wh - (ndcY + 1) / 2 * wh + 0.5
    }'
}
# Editor overlay lines: y = 85 "Current tile %d (Insert/Del)", y = 55 "(%d %d)".
current_tile_is() { [ "$(line_number "$2" -100 85 300 "$WHITE")" = "$1" ]; }
cursor_cell_is() { [ "$(read_line "$2" -100 55 200 "$WHITE")" = "($1)" ]; }
# point_at X Z: moves the mouse over cell (X, Z) and waits until the overlay names that cell.
point_at() {
    local px py
    read -r px py <<< "$(cell_pixel "$1" "$2")"
    log "cell ($1, $2) is under the pixel ($px, $py)"
    mouse_to "$px" "$py"
    wait_for 20 "the overlay naming the cell ($1 $2) under the mouse" cursor_cell_is "$1 $2"
}

# The editor's notice line: the line under the nine overlay lines, at overlay y = 50.
NOTICE_Y=50
NOTICE_YELLOW="255 255 0"
NOTICE_GREEN="128 255 128"
# The editor overlay with a yellow notice (a warning, or something not done).
shows_notice_warning() { shows_editor "$1" && has_text "$1" -100 "$NOTICE_Y" 700 "$NOTICE_YELLOW"; }

# tile_at FILE X Z: the tile layer's value of cell (X, Z) in a level file of width LEVEL_W.
tile_at() {
    tr -s ' \n' '\n\n' < "$1" | awk -v want=$((4 + $3 * LEVEL_W + $2)) 'NF { n++ } n == want { print; exit }'
}

# The editor overlay's first line, "Editing level %d", at overlay y = 90.
overlay_editing_level() { [ "$(line_number "$2" -100 90 300 "$WHITE")" = "$1" ]; }
# editor_down_to_level_0 LEVEL: the editor opens on the start's level (LEVEL: 7 in the fixture
# towers); Page Down steps from there to level 0, where the scenarios paint.
editor_down_to_level_0() {
    local k
    wait_for 20 "'Editing level $1', the start's level" overlay_editing_level "$1"
    for ((k = $1; k > 0; k--)); do
        press Next
    done
    wait_for 20 "'Editing level 0'" overlay_editing_level 0
}

# paint_first_tile X Z: opens the editor from play and paints tile 1 on cell (X, Z) of level 0.
paint_first_tile() {
    open_editor
    editor_down_to_level_0 7
    press Insert
    wait_for 20 "'Current tile 1'" current_tile_is 1
    point_at "$1" "$2"
    click 1
}

# ---------------------------------------------------------------------------------------------
# The game's menus: the title screen, the pause menu and the question before the editor.

# quit_from_play: Escape opens the pause menu; Up wraps to its last line, "Quit the game".
quit_from_play() {
    press Escape Up Return
}

# "THE CLIMB WILL END", centred above the middle: Ctrl-E during a timed climb asks first.
shows_leave_climb() { has_text "$1" -18 40 240 "$WHITE"; }
editor_or_question() { shows_editor "$1" || shows_leave_climb "$1"; }

# open_editor: Ctrl-E; when the climb's clock runs the game asks first, and Ctrl-E again
# answers. Waits for the editor overlay.
open_editor() {
    press ctrl+e
    wait_for 20 "the editor, or the question before it" editor_or_question
    if shows_leave_climb "$LAST_SHOT"; then
        press ctrl+e
    fi
    wait_for 20 "the editor overlay" shows_editor
}
