#!/usr/bin/env bash
# The Debian packages, made by scripts/package from a clean copy of the project (the files git
# would commit, as a fresh clone has them) in a folder of its own, and judged as Debian
# judges a package:
#
#   - scripts/package names the packages it made, the source package (an upstream tarball
#     of the clean tree, without debian/ and without build output) and the game's and its
#     debug symbols', and leaves neither them nor build leftovers in the folders around the
#     project; dpkg-source -b run in the project after the build makes the same source
#     package as the clean tree;
#   - lintian, with its pedantic and experimental tags, says nothing of the source or the
#     binary packages;
#   - the fields: name, version, section games, maintainer, description, and dependencies
#     worked out from the programs' shared libraries, the sound library's among them;
#   - the description, the AppStream listing and vertigon(6) name the summit floor that
#     data/world.txt gives (its level count minus 1), and no other;
#   - the files: the launcher, the five programs and vertigon-check, the shipped tower, the
#     menu entry starting /usr/games/vertigon, the AppStream listing (valid), the icons at
#     48 to 256 pixels, both man pages (man renders them without a warning), the copyright,
#     the changelog and the player's README (not the developer's); all owned by root and
#     all under /usr;
#   - vertigon-check links neither the graphics, sound nor image libraries;
#   - the programs are built with Debian's hardening flags (every compile with the stack
#     protector and source fortification; position independent, read-only relocations bound
#     at start) and stripped, their symbols in the debug package under their build ids.
#
# Leaves the game's package in PACKAGE_DIR/deb for package_start.sh. Exits 77 (skipped) where
# dpkg-buildpackage is missing.
#
#     bash package_build.sh SOURCE_DIR PACKAGE_DIR VERSION [COMPILER_LAUNCHER]
set -euo pipefail

if ! command -v dpkg-buildpackage > /dev/null; then
    echo "[package_build] dpkg-buildpackage is not installed: skipped"
    exit 77
fi
if [ $# -lt 3 ]; then
    echo "usage: bash $0 SOURCE_DIR PACKAGE_DIR VERSION [COMPILER_LAUNCHER]" >&2
    exit 2
fi
source_dir=$1
package_dir=$2
version=$3
compiler_launcher=${4:-}
clone="$package_dir/vertigon"
out="$package_dir/deb"
notes="$package_dir/notes"
architecture=$(dpkg --print-architecture)
# The packages' version: the upstream one and the Debian revision (debian/changelog's).
debian_version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)

log() { echo "[package_build] $*"; }
fail() {
    echo "[package_build] FAIL: $*" >&2
    exit 1
}

rm -rf "$clone" "$out" "$notes"
mkdir -p "$clone" "$out" "$notes"
log "a clean copy of the project in $clone"
if git -C "$source_dir" rev-parse --git-dir > /dev/null 2>&1; then
    # What a commit of the working tree would hold: tracked files and new ones git does not ignore.
    while IFS= read -r -d '' file; do
        [ -e "$source_dir/$file" ] || continue
        mkdir -p "$clone/$(dirname "$file")"
        cp -P -- "$source_dir/$file" "$clone/$file"
    done < <(git -C "$source_dir" ls-files -z --cached --others --exclude-standard)
else
    (cd "$source_dir" && find . -mindepth 1 -maxdepth 1 ! -name 'build*' ! -name 'obj-*' -exec cp -R -t "$clone" {} +)
fi

log "scripts/package"
# The debug symbols are already compressed inside their files, so xz, the packages' own
# compressor, spends twenty seconds gaining little on them: gzip packs them here (nothing the
# checks below look at depends on the compressor).
settings=(DPKG_DEB_COMPRESSOR_TYPE=gzip)
[ -z "$compiler_launcher" ] || settings+=(CMAKE_CXX_COMPILER_LAUNCHER="$compiler_launcher")
(cd "$clone" && env "${settings[@]}" scripts/package) > "$notes/package.txt" 2>&1 ||
    fail "scripts/package failed (see $notes/package.txt)"
deb="vertigon_${debian_version}_${architecture}.deb"
dbgsym="vertigon-dbgsym_${debian_version}_${architecture}.deb"
orig="vertigon_${version}.orig.tar.xz"
debian_tar="vertigon_${debian_version}.debian.tar.xz"
for package in "$deb" "$dbgsym" "vertigon_${debian_version}.dsc" "$orig" "$debian_tar"; do
    [ -f "$clone/build-package/$package" ] || fail "no $package in $clone/build-package: $(ls "$clone/build-package")"
    grep -qxF "  build-package/$package" "$notes/package.txt" || fail "scripts/package does not name $package (see $notes/package.txt)"
done
leftovers=$(find "$package_dir" -maxdepth 1 -type f -name 'vertigon*')
[ -z "$leftovers" ] || fail "scripts/package left behind: $leftovers"
leftovers=$(cd "$clone" && find . -maxdepth 2 \( -name 'obj-*' -o -path ./debian/tmp -o -path ./debian/vertigon -o -path ./debian/files \))
[ -z "$leftovers" ] || fail "scripts/package left build files in the project: $leftovers"
cp "$clone/build-package/$deb" "$out/"
deb="$clone/build-package/$deb"
dbgsym="$clone/build-package/$dbgsym"

log "the source package"
tar -tJf "$clone/build-package/$orig" > "$notes/orig.txt" || fail "cannot list $orig"
grep -qx "vertigon-$version/CMakeLists.txt" "$notes/orig.txt" || fail "$orig holds no vertigon-$version/CMakeLists.txt"
strays=$(grep -E "^vertigon-$version/(debian|build[^/]*|obj-[^/]*)/|\.deb\$" "$notes/orig.txt" || true)
[ -z "$strays" ] || fail "$orig holds what is not upstream source: $(echo "$strays" | head -5)"
# dpkg-source -b . in the project after the build (its packages in build-package/), beside the
# upstream tarball, makes the same Debian part as the clean tree's.
cp "$clone/build-package/$orig" "$package_dir/"
(cd "$clone" && dpkg-source -b .) > "$notes/dpkg-source.txt" 2>&1 ||
    fail "dpkg-source -b . after the build: $(cat "$notes/dpkg-source.txt")"
clean_size=$(stat -c %s "$clone/build-package/$debian_tar")
again_size=$(stat -c %s "$package_dir/$debian_tar")
[ "$(tar -tJf "$package_dir/$debian_tar")" = "$(tar -tJf "$clone/build-package/$debian_tar")" ] ||
    fail "dpkg-source -b . after the build packs other files than the clean tree's"
# (The files' times differ, so the packed sizes may differ by a few bytes.)
[ "$again_size" -le $((clean_size + 512)) ] ||
    fail "dpkg-source -b . after the build makes $again_size bytes of $debian_tar, the clean tree $clean_size"
rm -f -- "$package_dir/$orig" "$package_dir/$debian_tar" "$package_dir/vertigon_${debian_version}.dsc"

log "lintian"
# Every tag lintian knows, the pedantic and experimental ones too, on the source and the
# binary packages; what the package overrides is explained beside each override.
lintian --pedantic -I -E "$clone/build-package/vertigon_${debian_version}_${architecture}.changes" \
    > "$notes/lintian.txt" 2>&1 || fail "lintian: $(cat "$notes/lintian.txt")"
said=$(grep -v '^running with root privileges is not recommended!$' "$notes/lintian.txt" || true)
[ -z "$said" ] || fail "lintian: $said"

log "the package's fields"
field() { dpkg-deb -f "$deb" "$1"; }
# field|wanted value, a regular expression over the whole value
fields=(
    "Package|vertigon"
    "Version|${debian_version//./\\.}"
    "Section|games"
    "Architecture|$architecture"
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
for library in 'libsdl1\.2' 'libsdl-mixer1\.2' 'libglew' 'libdevil' 'libglu1' 'libglut|freeglut' 'libinih'; do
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
programs=(usr/games/vertigon-check)
expect_file ./usr/games/vertigon "$executable"
expect_file ./usr/games/vertigon-check "$executable"
for program in vertigon vertigon-wide vertigon-windowed vertigon-windowed-basic vertigon-basic; do
    expect_file "./usr/libexec/vertigon/$program" "$executable"
    programs+=("usr/libexec/vertigon/$program")
done
shipped=0
for file in "$source_dir"/data/*; do
    expect_file "./usr/share/games/vertigon/data/$(basename "$file")" "$plain"
    shipped=$((shipped + 1))
done
packed=$(grep -c '^-.* \./usr/share/games/vertigon/data/' "$listing" || true)
[ "$packed" = "$shipped" ] || fail "the package holds $packed files of the tower, data/ has $shipped"
for file in applications/vertigon.desktop metainfo/org.example.vertigon.metainfo.xml mime/packages/vertigon.xml \
    man/man6/vertigon.6.gz man/man6/vertigon-check.6.gz doc/vertigon/copyright doc/vertigon/changelog.Debian.gz \
    doc/vertigon/README.md; do
    expect_file "./usr/share/$file" "$plain"
done
for size in 48 64 128 256; do
    expect_file "./usr/share/icons/hicolor/${size}x${size}/apps/vertigon.png" "$plain"
done

unpacked="$package_dir/unpacked"
rm -rf "$unpacked"
dpkg-deb -x "$deb" "$unpacked"
dpkg-deb -x "$dbgsym" "$unpacked"

log "the menu entry, the AppStream listing and the man pages"
entry="$unpacked/usr/share/applications/vertigon.desktop"
grep -qx 'Exec=/usr/games/vertigon %f' "$entry" || fail "the menu entry does not start /usr/games/vertigon: $(grep Exec "$entry")"
desktop-file-validate "$entry" > "$notes/entry.txt" 2>&1 || fail "the menu entry: $(cat "$notes/entry.txt")"
grep -qx 'MimeType=application/x-vertigon-tower;' "$entry" || fail "the menu entry does not open tower files"
mime="$package_dir/mime"
rm -rf "$mime"
mkdir -p "$mime/packages"
cp "$unpacked/usr/share/mime/packages/vertigon.xml" "$mime/packages/" || fail "the package has no MIME type of tower files"
XDG_DATA_HOME="$(dirname "$mime")" update-mime-database "$mime" > "$notes/mime.txt" 2>&1 && [ ! -s "$notes/mime.txt" ] ||
    fail "the MIME package: $(cat "$notes/mime.txt")"
grep -q ':application/x-vertigon-tower:\*\.vtower' "$mime/globs2" || fail "the MIME database does not know .vtower files"
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/org.example.vertigon.metainfo.xml" > "$notes/appstream.txt" 2>&1 ||
    fail "appstreamcli: $(cat "$notes/appstream.txt")"
for page in vertigon vertigon-check; do
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$unpacked/usr/share/man/man6/$page.6.gz" \
        > "$notes/$page.6.txt" 2> "$notes/$page.6.err" || fail "man cannot render $page(6): $(cat "$notes/$page.6.err")"
    [ ! -s "$notes/$page.6.err" ] || fail "man warns on $page(6): $(cat "$notes/$page.6.err")"
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES 'EXIT STATUS' EXAMPLES; do
        grep -qx "$section" "$notes/$page.6.txt" || fail "$page(6) has no $section section"
    done
done
for needed in --tower --reset-tower records.txt recovery/ /usr/share/games/vertigon/data/ --export-tower --import .vtower; do
    grep -qF -- "$needed" "$notes/vertigon.6.txt" || fail "vertigon(6) does not mention $needed"
done

log "the README is the player's"
readme="$unpacked/usr/share/doc/vertigon/README.md"
for needed in "Ctrl-E" ".local/share/vertigon/data" "--take-level" "--reset-tower"; do
    grep -qF -- "$needed" "$readme" || fail "the shipped README does not mention $needed"
done
! grep -qiE 'fuzz|scripts/test|\]\(docs/' "$readme" || fail "the shipped README is the developer's"

log "the texts name the summit floor of the shipped tower"
# The fact of these texts most likely to go stale when the tower changes.
levels=""
read -r levels _ < "$clone/data/world.txt" || true
[[ "$levels" =~ ^[0-9]+$ ]] && [ "$levels" -gt 0 ] || fail "data/world.txt gives no level count: '$levels'"
summit="summit on floor $((levels - 1))"
# names_summit WHAT TEXT: TEXT, over however many lines, names the summit as data/world.txt
# has it, and no other floor.
names_summit() {
    local named
    named=$(printf '%s\n' "$2" | tr -s '[:space:]' ' ' | grep -oE 'summit on floor [0-9]+' | sort -u || true)
    [ "$named" = "$summit" ] ||
        fail "$1 names '${named:-no summit floor}', not '$summit' (data/world.txt holds $levels levels)"
}
names_summit "the package's description" "$(field Description)"
names_summit "the AppStream listing" "$(cat "$unpacked/usr/share/metainfo/org.example.vertigon.metainfo.xml")"
names_summit "vertigon(6)" "$(zcat "$unpacked/usr/share/man/man6/vertigon.6.gz")"

log "the tower check needs no graphics"
needed=$(readelf -d "$unpacked/usr/games/vertigon-check" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
[[ ! "$needed" =~ lib(GL|SDL|IL|glut|GLEW|inih) ]] || fail "vertigon-check links $needed"

log "hardening and debug symbols"
# Every compile carries Debian's flags (the build log shows each command; a source path
# with a space in it is quoted; a library's joined units are .cxx files).
compile_line=' -c ("[^"]*\.(cpp|cxx)"|[^ "]+\.(cpp|cxx))$'
compiles=$(grep -cE "$compile_line" "$notes/package.txt" || true)
[ "$compiles" -gt 0 ] || fail "the build log shows no compile commands (see $notes/package.txt)"
unhardened=$(grep -E "$compile_line" "$notes/package.txt" | grep -vE -- '-fstack-protector-strong.*-D_FORTIFY_SOURCE=2' || true)
[ -z "$unhardened" ] || fail "compiled without Debian's hardening flags: $unhardened"
# (Each tool's output is read whole: a grep that stops early would fail the pipeline.)
[[ "$(readelf -W --dyn-syms "$unpacked/usr/libexec/vertigon/vertigon")" == *__stack_chk_fail* ]] ||
    fail "the game has no stack protector"
for program in "${programs[@]}"; do
    binary="$unpacked/$program"
    [[ "$(readelf -h "$binary")" =~ Type:\ *DYN ]] || fail "$program is not position independent"
    [[ "$(readelf -l "$binary")" == *GNU_RELRO* ]] || fail "$program has no read-only relocations"
    [[ "$(readelf -d "$binary")" =~ BIND_NOW|FLAGS.*NOW ]] || fail "$program does not bind at start"
    [[ "$(readelf -S "$binary")" != *.debug_info* ]] || fail "$program is not stripped"
    id=$(readelf -n "$binary" | sed -n 's/^ *Build ID: *//p')
    [ -f "$unpacked/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" ] || fail "no debug symbols for $program (build id $id)"
done
log "PASS"
