#!/usr/bin/env bash
# The Debian package, made as scripts/package makes it (a release build, then cpack -G DEB), in
# a build folder of its own that later runs reuse. Checks its fields (name, version, section
# games, maintainer, description, and dependencies computed from the programs' shared libraries
# that name SDL, GLEW, DevIL, GLU and freeglut) and its files: the launcher, the five programs
# (and vertigon-check when the build has it) executable, every file of the shipped tower, the
# menu entry and both icons, all owned by root and all under /usr. Leaves the package in
# PACKAGE_DIR/deb for package_start.sh.
# Exits 77 (skipped) where dpkg-deb is missing.
#
#     bash package_build.sh SOURCE_DIR PACKAGE_DIR VERSION CXX_COMPILER [COMPILER_LAUNCHER]
set -euo pipefail

if ! command -v dpkg-deb > /dev/null; then
    echo "[package_build] dpkg-deb is not installed: skipped"
    exit 77
fi
if [ $# -lt 4 ]; then
    echo "usage: bash $0 SOURCE_DIR PACKAGE_DIR VERSION CXX_COMPILER [COMPILER_LAUNCHER]" >&2
    exit 2
fi
source_dir=$1
package_dir=$2
version=$3
compiler=$4
compiler_launcher=${5:-}
build="$package_dir/build"
out="$package_dir/deb"
notes="$package_dir/notes"

log() { echo "[package_build] $*"; }
fail() {
    echo "[package_build] FAIL: $*" >&2
    exit 1
}

mkdir -p "$notes"
log "release build in $build"
configure=(-S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$compiler")
if [ -n "$compiler_launcher" ]; then
    configure+=(-DCMAKE_CXX_COMPILER_LAUNCHER="$compiler_launcher")
fi
cmake "${configure[@]}" > "$notes/configure.txt" 2>&1 || fail "configuring failed (see $notes/configure.txt)"
# Only what the package holds: the programs, the icons and the tools it installs.
cmake --build "$build" -j"$(nproc)" --target vertigon-shipped > "$notes/build.txt" 2>&1 ||
    fail "the release build failed (see $notes/build.txt)"

log "cpack -G DEB"
rm -rf "$out"
(cd "$build" && cpack -G DEB -B "$out") > "$notes/cpack.txt" 2>&1 || fail "cpack failed (see $notes/cpack.txt)"
packages=("$out"/*.deb)
[ "${#packages[@]}" = 1 ] && [ -f "${packages[0]}" ] || fail "expected one package in $out, found: ${packages[*]}"
deb=${packages[0]}
log "made $(basename "$deb")"

log "the package's fields"
field() { dpkg-deb -f "$deb" "$1"; }
# field|wanted value, a regular expression over the whole value
fields=(
    "Package|vertigon"
    "Version|${version//./\\.}"
    "Section|games"
    "Architecture|$(dpkg --print-architecture)"
    "Maintainer|.+ <.+@.+>"
    "Description|.*tower.*"
)
for entry in "${fields[@]}"; do
    name=${entry%%|*}
    wanted=${entry#*|}
    value=$(field "$name")
    [[ "$value" =~ ^${wanted}$ ]] || fail "the field $name is '$value', not /$wanted/"
done
dpkg-deb -I "$deb" > "$notes/info.txt"
grep -qE '^  +.*Ctrl-E opens' "$notes/info.txt" || fail "the package has no long description (see $notes/info.txt)"
depends=$(field Depends)
for library in 'libsdl1\.2' 'libglew' 'libdevil' 'libglu1' 'libglut|freeglut'; do
    [[ "$depends" =~ (^|[ ,|])($library) ]] || fail "the dependencies do not name /$library/: $depends"
done

log "the package's files"
listing="$notes/files.txt"
dpkg-deb -c "$deb" > "$listing"
declare -A mode_of=()
while read -r mode owner _ _ _ path _; do
    [ "$owner" = root/root ] || fail "$path belongs to $owner, not root"
    [[ "$path" == ./usr/* || "$path" == ./ ]] || fail "$path lies outside /usr"
    mode_of["$path"]=$mode
done < "$listing"
expect_file() {
    [ "${mode_of["$1"]:-missing}" = "$2" ] || fail "$1 is ${mode_of["$1"]:-missing}, not $2"
}
executable=-rwxr-xr-x
plain=-rw-r--r--
expect_file ./usr/games/vertigon "$executable"
for program in vertigon vertigon-wide vertigon-windowed vertigon-windowed-basic vertigon-basic; do
    expect_file "./usr/libexec/vertigon/$program" "$executable"
done
shipped=0
for file in "$source_dir"/data/*; do
    expect_file "./usr/share/games/vertigon/data/$(basename "$file")" "$plain"
    shipped=$((shipped + 1))
done
packed=$(grep -c '^-.* \./usr/share/games/vertigon/data/' "$listing" || true)
[ "$packed" = "$shipped" ] || fail "the package holds $packed files of the tower, data/ has $shipped"
if [ -n "$(find "$build" -maxdepth 2 -type f -name vertigon-check -perm -u+x)" ]; then
    expect_file ./usr/games/vertigon-check "$executable"
fi
expect_file ./usr/share/applications/vertigon.desktop "$plain"
for size in 64 128; do
    expect_file "./usr/share/icons/hicolor/${size}x${size}/apps/vertigon.png" "$plain"
done
log "PASS"
