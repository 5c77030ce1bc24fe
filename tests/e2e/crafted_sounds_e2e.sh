#!/usr/bin/env bash
# Crafted sound files do not stop the game. Every sound of the data folder is replaced by a
# crafted file that the mixer's readers would trust (IMA ADPCM with block align 0 or 200
# channels, a chunk asking for 4 GB, samples claiming more than the file holds, a format chunk
# cut short, a zero sample rate, MS ADPCM, no bits per sample), but for the jump, which is a
# plain sound in another form than the shipped ones (8-bit stereo at 11025 Hz). With SDL's
# disk audio driver the windowed game starts, lands, jumps a few times, names each crafted
# file once on standard error with what is wrong, is heard to play the jump, and quits with
# status 0 from the pause menu.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

LANDING_SECONDS=30
ADPCM_TAG=17
MS_ADPCM_TAG=2
PCM_TAG=1
RATE=22050
GIGABYTES_CLAIM=4294967280
DATA_CLAIM=100000
# The plain jump: half a second of a loud square tone, which stands out in the mixed stream.
TONE_FRAMES=5512
HEARD_PEAK=1000

# le16 VALUE, le32 VALUE: the value's bytes, least significant first.
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $((($1 >> 16) & 65535)); }

# chunk ID FILE [CLAIM]: a chunk holding FILE's bytes (and a pad byte after an odd count),
# whose header claims CLAIM bytes when given.
chunk() {
    local size
    size=$(stat -c %s "$2")
    printf '%s' "$1"
    le32 "${3:-$size}"
    cat "$2"
    if [ -z "${3:-}" ] && [ $((size % 2)) = 1 ]; then printf '\0'; fi
}

# format TAG CHANNELS RATE ALIGN BITS: the 16 bytes every format chunk has.
format() {
    le16 "$1"; le16 "$2"; le32 "$3"; le32 $(($3 * $4)); le16 "$4"; le16 "$5"
}

# riff FILE: a RIFF WAVE file around the chunks in FILE, on standard output.
riff() {
    printf RIFF
    le32 $((4 + $(stat -c %s "$1")))
    printf WAVE
    cat "$1"
}

# crafted KIND FILE: writes a crafted sound; prints the words its refusal must say.
crafted() {
    local parts="$WORK/parts" body="$WORK/body"
    mkdir -p "$parts"
    head -c 1024 /dev/urandom > "$parts/adpcm"
    head -c 400 /dev/zero | tr '\0' '\100' > "$parts/pcm"
    case "$1" in
        ima0 | ima200)
            local channels=1 align=0
            [ "$1" = ima200 ] && channels=200 align=256
            { format $ADPCM_TAG $channels $RATE $align 4; le16 2; le16 505; } > "$parts/fmt"
            { chunk "fmt " "$parts/fmt"; chunk data "$parts/adpcm"; } > "$body"
            echo "IMA ADPCM-encoded, not plain PCM" ;;
        gigabytes)
            printf INFO > "$parts/list"
            format $PCM_TAG 1 $RATE 2 16 > "$parts/fmt"
            { chunk LIST "$parts/list" $GIGABYTES_CLAIM; chunk "fmt " "$parts/fmt"; chunk data "$parts/pcm"; } > "$body"
            echo "the 'LIST' chunk claims $GIGABYTES_CLAIM bytes" ;;
        overclaim)
            format $PCM_TAG 1 $RATE 2 16 > "$parts/fmt"
            { chunk "fmt " "$parts/fmt"; chunk data "$parts/pcm" $DATA_CLAIM; } > "$body"
            echo "the 'data' chunk claims $DATA_CLAIM bytes" ;;
        short)
            format $PCM_TAG 1 $RATE 2 16 | head -c 12 > "$parts/fmt"
            { chunk "fmt " "$parts/fmt"; chunk data "$parts/pcm"; } > "$body"
            echo "the format chunk is cut short (12 bytes, 16 needed)" ;;
        zerorate)
            format $PCM_TAG 1 0 2 16 > "$parts/fmt"
            { chunk "fmt " "$parts/fmt"; chunk data "$parts/pcm"; } > "$body"
            echo "sample rate 0 Hz" ;;
        msadpcm)
            { format $MS_ADPCM_TAG 1 $RATE 256 4; le16 32; le16 500; le16 7; head -c 28 /dev/zero | tr '\0' '\177'; } > "$parts/fmt"
            { chunk "fmt " "$parts/fmt"; chunk data "$parts/adpcm"; } > "$body"
            echo "MS ADPCM-encoded, not plain PCM" ;;
        nobits)
            format $PCM_TAG 1 $RATE 2 0 > "$parts/fmt"
            { chunk "fmt " "$parts/fmt"; chunk data "$parts/pcm"; } > "$body"
            echo "0 bits per sample" ;;
        plain)
            format $PCM_TAG 2 11025 2 8 > "$parts/fmt"
            local i
            for ((i = 0; i < TONE_FRAMES; i++)); do
                if [ $(((i / 10) % 2)) = 0 ]; then printf '\xe0\xe0'; else printf '\x20\x20'; fi
            done > "$parts/tone"
            { chunk "fmt " "$parts/fmt"; chunk data "$parts/tone"; } > "$body"
            ;;
    esac
    riff "$body" > "$2"
}

# The loudest sample of the mixed stream (16-bit, both channels).
stream_peak() {
    od -An -v -td2 -w2 "$1" | awk '{ v = $1 < 0 ? -$1 : $1; if (v > peak) peak = v } END { print peak + 0 }'
}

step "a crafted file in place of every sound, and a plain jump in another form"
run="$WORK/crafted"
fixture_tower "$run" solid
data="$run/data"
kinds=(ima0 ima200 gigabytes overclaim short zerorate msadpcm nobits)
declare -A reasons=()
k=0
for shipped in "$SOURCE_DIR"/data/*.wav; do
    name=$(basename "$shipped")
    if [ "$name" = jump.wav ]; then
        crafted plain "$data/$name"
        continue
    fi
    kind=${kinds[$((k % ${#kinds[@]}))]}
    reasons[$name]=$(crafted "$kind" "$data/$name")
    k=$((k + 1))
done
[ "${#reasons[@]}" -ge 20 ] || fail "only ${#reasons[@]} crafted sounds; the data folder holds more"

# Sound goes to a file at the device's pace, so the test hears what the game played.
stream="$WORK/stream.raw"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$stream"
export SDL_DISKAUDIODELAY=23
start_game "$(program vertigon-windowed)" "$run"
wait_for "$LANDING_SECONDS" "the player standing on floor 7" landed_on 7
for tap in 1 2 3; do
    press space
    sleep 1.5
done
press Left Right m m
sleep 1
quit_from_play
expect_exit_status 0 "Escape while playing"
expect_no_sanitizer_report

err="$GAME_RUN/stderr.txt"
grep -q "^Sound is off" "$err" && fail "the game could not open the disk audio driver: $(grep '^Sound is off' "$err")"
for name in "${!reasons[@]}"; do
    lines=$(grep -cF "data/$name: " "$err")
    [ "$lines" = 1 ] || fail "$lines lines on standard error name data/$name, not one"
    line=$(grep -F "data/$name: " "$err")
    case "$line" in
        *"not a sound the mixer can play ("*"${reasons[$name]}"*"); that sound stays silent") ;;
        *) fail "the line naming data/$name does not say '${reasons[$name]}': $line" ;;
    esac
done
grep -qF "data/jump.wav" "$err" && fail "the plain jump was refused: $(grep -F data/jump.wav "$err")"
silent=$(grep -c "that sound stays silent" "$err")
[ "$silent" = "${#reasons[@]}" ] || fail "$silent lines of silent sounds, not ${#reasons[@]}"
log "$silent crafted sounds named, e.g. $(grep -m1 -F 'claims 4294967280' "$err")"

[ -s "$stream" ] || fail "the disk audio driver wrote no stream"
peak=$(stream_peak "$stream")
log "loudest sample of the mixed stream: $peak"
[ "$peak" -gt "$HEARD_PEAK" ] || fail "the jump was not heard: the stream's loudest sample is $peak"
pass
