#!/usr/bin/env bash
# Regenerates the content twice into a scratch folder and compares it with
# the shipped data folder: fails when data/ is stale (levels or meshes edited
# without running vertigon-content data) or when two runs differ.
# usage: check_content.sh GENERATOR SHIPPED_DATA SCRATCH
set -euo pipefail
generator=$1
shipped=$2
scratch=$3

rm -rf "$scratch"
mkdir -p "$scratch/first" "$scratch/second"
"$generator" "$scratch/first" >/dev/null
"$generator" "$scratch/second" >/dev/null

passed=0
failed=0
for file in "$scratch"/first/*; do
    name=$(basename "$file")
    if ! cmp -s "$file" "$scratch/second/$name"; then
        echo "differs between two runs: $name"
        failed=$((failed + 1))
    elif ! cmp -s "$file" "$shipped/$name"; then
        echo "shipped data/$name is not what the generator writes (run: vertigon-content data)"
        failed=$((failed + 1))
    else
        passed=$((passed + 1))
    fi
done
echo "content files: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
