#!/usr/bin/env bash
# Levels saved in the editor survive regenerating: a shipped level changed and one
# added as the editor would save them are taken back with --take-edited, and the next
# run of the generator writes them in place of the designs; every other file stays
# what the designs give. Taking the shipped levels back unchanged keeps nothing.
# usage: check_edited_levels.sh GENERATOR SHIPPED_DATA SCRATCH
set -euo pipefail
generator=$1
shipped=$2
scratch=$3

rm -rf "$scratch"
mkdir -p "$scratch"
cp -R "$shipped" "$scratch/data"
count=$(cat "$scratch/data/world.txt")
last=$(printf 'level%03d.map' $((count - 1)))
added=$(printf 'level%03d.map' "$count")
printf '2 1 2\n1 7 \n\n0 2 \n\n' > "$scratch/data/level001.map"
cp "$scratch/data/$last" "$scratch/data/$added"
echo $((count + 1)) > "$scratch/data/world.txt"

fail() { echo "FAIL: $*"; exit 1; }

"$generator" --edited "$scratch/edited" --take-edited "$scratch/data" >/dev/null
[ "$(ls "$scratch/edited" | sort | tr '\n' ' ')" = "$(printf '%s\n' level001.map "$added" world.txt | sort | tr '\n' ' ')" ] ||
    fail "taken back: $(ls "$scratch/edited" | tr '\n' ' ')"
"$generator" --edited "$scratch/edited" "$scratch/out" >/dev/null
for file in "$scratch/data"/*; do
    name=$(basename "$file")
    cmp -s "$file" "$scratch/out/$name" || fail "$name is not what the editor saved"
done
for file in "$scratch/out"/*; do
    [ -e "$scratch/data/$(basename "$file")" ] || fail "$(basename "$file") written but not in data/"
done

# The shipped levels are the designs: nothing to keep.
"$generator" --edited "$scratch/edited" --take-edited "$shipped" >/dev/null
[ -z "$(ls "$scratch/edited")" ] || fail "kept from the shipped levels: $(ls "$scratch/edited" | tr '\n' ' ')"
echo "edited levels survive regenerating"
