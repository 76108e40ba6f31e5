#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package as a distribution builds it, through debian/ with dpkg-buildpackage:
#
#  1. a full build (source package, binary packages, the tests dh_auto_test runs) of a copy of
#     the sources, checked with lintian --pedantic -I: any tag that is shown fails, so every
#     tag left is explained in a lintian-overrides file;
#  2. a second build of the binary packages in another folder (another path, time zone and
#     umask, without the tests): its .deb files must be byte for byte those of the first;
#  3. the package unpacked into a temporary root: its files, its dependencies, the hardening
#     of both programs, the debug symbols, the desktop entry and the metainfo; then both
#     programs run from there, pelk on a private X server with its icon.
#
#   deb-check.sh SOURCE_DIR VERSION RELEASE_DATE
set -uo pipefail

usage="usage: deb-check.sh SOURCE_DIR VERSION RELEASE_DATE"
source_dir="$(cd "${1:?$usage}" && pwd)"
version="${2:?$usage}"
release_date="${3:?$usage}"

failures=0
fail() { printf '[deb] FAIL: %s\n' "$*" >&2; failures=$((failures + 1)); }
log() { printf '[deb] %s\n' "$*"; }
finish() {
    if [[ $failures -ne 0 ]]; then
        printf '[deb] %d check(s) failed\n' "$failures" >&2
        exit 1
    fi
}

for tool in dpkg-buildpackage dpkg-parsechangelog dh lintian dpkg-deb readelf appstreamcli \
    desktop-file-validate Xvfb xdotool xprop; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-dependencies.sh --tests)"
done
finish

work="$(mktemp -d "${TMPDIR:-/tmp}/pelk-deb.XXXXXX")"
# The package's tests run pelk-batch as another user too (shared folders, read-only folders),
# who must be able to reach the build inside this folder.
chmod 755 "$work"
xvfb_pid="" program_pid=""
cleanup() {
    [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The release named in CMakeLists.txt is the newest entry of debian/changelog, whose date is
# the builds' SOURCE_DATE_EPOCH.
changelog="$source_dir/debian/changelog"
[[ $(dpkg-parsechangelog -l "$changelog" -S Version) == "$version" ]] ||
    fail "debian/changelog's newest entry is $(dpkg-parsechangelog -l "$changelog" -S Version), CMakeLists.txt says $version"
changelog_date="$(date -u -d "@$(dpkg-parsechangelog -l "$changelog" -S Timestamp)" +%F)"
[[ $changelog_date == "$release_date" ]] ||
    fail "debian/changelog's newest entry is dated $changelog_date, PELK_RELEASE_DATE is $release_date"

source "$(dirname "${BASH_SOURCE[0]}")/../util/copy-sources.sh"

# Builds in the folder given, with the environment given before the command; the log stays
# beside the folder. Sets build_seconds.
build() {
    local folder="$1"
    shift
    local started=$SECONDS
    if ! (cd "$folder" && env "$@") >"$folder.log" 2>&1; then
        tail -n 60 "$folder.log" >&2
        fail "dpkg-buildpackage in $folder failed (the end of its log is above)"
        finish
    fi
    build_seconds=$((SECONDS - started))
}

stage_started=$SECONDS
first="$work/first/pelk-$version"
copy_sources "$source_dir" "$first"
# No placeholder address anywhere in the sources (nor, below, in the package).
placeholder='example''\.org'
grep -rlIE "$placeholder" "$first" >"$work/placeholders"
[[ ! -s $work/placeholders ]] || fail "a placeholder address in: $(tr '\n' ' ' <"$work/placeholders")"
build "$first" DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc
log "built the source package, the binary packages and ran their tests in $build_seconds s"

# Another folder (deeper, of another name), another time zone and umask, no tests.
second="$work/second/elsewhere/pelk-$version"
copy_sources "$source_dir" "$second"
build "$second" DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" TZ=Pacific/Chatham \
    sh -c 'umask 0002 && exec dpkg-buildpackage -us -uc -b'
log "built the binary packages again elsewhere, without the tests, in $build_seconds s"

mapfile -t debs < <(cd "$work/first" && ls -- *.deb)
[[ ${#debs[@]} -eq 2 && -f "$work/first/pelk_${version}_$(dpkg --print-architecture).deb" &&
   -f "$work/first/pelk-dbgsym_${version}_$(dpkg --print-architecture).deb" ]] ||
    { fail "the build made these packages, not pelk and pelk-dbgsym: ${debs[*]}"; finish; }
for deb in "${debs[@]}"; do
    if [[ ! -f $work/second/elsewhere/$deb ]]; then
        fail "the second build made no $deb"
    elif ! cmp -s "$work/first/$deb" "$work/second/elsewhere/$deb"; then
        fail "$deb differs between the two builds; the files that differ:"
        diff <(dpkg-deb -I "$work/first/$deb" md5sums 2>/dev/null; dpkg-deb -c "$work/first/$deb") \
             <(dpkg-deb -I "$work/second/elsewhere/$deb" md5sums 2>/dev/null; dpkg-deb -c "$work/second/elsewhere/$deb") >&2
    fi
done
[[ $failures -eq 0 ]] && log "reproducible: ${debs[*]} byte for byte the same from both builds"

# lintian on the source and both binary packages. Every tag it shows fails: what is left is
# overridden, and each override says why in the comment above it.
changes="$work/first/pelk_${version}_$(dpkg --print-architecture).changes"
lintian --pedantic -I --tag-display-limit 0 --fail-on error,warning,info,pedantic "$changes" \
    >"$work/lintian.log" 2>&1
lintian_status=$?
grep -v 'running with root privileges' "$work/lintian.log" | sed 's/^/[deb] lintian: /'
[[ $lintian_status -eq 0 ]] || fail "lintian --pedantic -I shows tags (status $lintian_status)"
for overrides in "$source_dir"/debian/*lintian-overrides "$source_dir"/debian/source/lintian-overrides; do
    [[ -f $overrides ]] || continue
    awk -v file="${overrides#"$source_dir"/}" '
        /^#/ { explained = 1; next }
        /^[[:space:]]*$/ { explained = 0; next }
        !explained { printf "%s: override without a comment that says why: %s\n", file, $0; bad = 1 }
        END { exit bad }' "$overrides" >&2 || fail "a lintian override without its reason"
done

deb="$work/first/pelk_${version}_$(dpkg --print-architecture).deb"
dbgsym="$work/first/pelk-dbgsym_${version}_$(dpkg --print-architecture).deb"
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == pelk && $(field Version) == "$version" ]] ||
    fail "the package is $(field Package) $(field Version), not pelk $version"
# From dpkg-shlibdeps: the Qt libraries, libcups and libacl. Loaded at run time, so named by
# hand: the platform plugins, the SVG icon engine and the fonts the layout is measured with.
depends="$(field Depends)"
for dependency in libqt6widgets6 libqt6printsupport6 libcups2 libacl1 libc6 qt6-qpa-plugins libqt6svg6 \
    fonts-liberation2; do
    [[ ", $depends," =~ [\ ,]$dependency[\ ,] ]] || fail "Depends lacks $dependency: $depends"
done

root="$work/root"
dpkg-deb -x "$deb" "$root" || { fail "dpkg-deb -x failed"; finish; }
readonly id=org.pelkcalculator.Pelk
# dh_compress compresses a document only when it is larger than 4 KiB.
files_doc=usr/share/doc/pelk/files.md
(( $(stat -c %s "$source_dir/docs/files.md") > 4096 )) && files_doc+=.gz
expected_files=(
    usr/bin/pelk
    usr/bin/pelk-batch
    usr/share/applications/$id.desktop
    usr/share/icons/hicolor/scalable/apps/$id.svg
    usr/share/metainfo/$id.metainfo.xml
    usr/share/man/man1/pelk.1.gz
    usr/share/man/man1/pelk-batch.1.gz
    usr/share/doc/pelk/copyright
    usr/share/doc/pelk/changelog.gz
    usr/share/doc/pelk/method.md.gz
    "$files_doc"
)
for file in "${expected_files[@]}"; do
    [[ -f $root/$file ]] || fail "the package lacks /$file"
done
# Nothing else: no headers, static libraries, test programs or build paths.
unexpected="$(cd "$root" && find . -type f | sed 's|^\./||' | sort |
              grep -vxF -f <(printf '%s\n' "${expected_files[@]}"))"
[[ -z $unexpected ]] || fail "the package holds files it should not:"$'\n'"$unexpected"
cmp -s "$root/usr/share/doc/pelk/copyright" "$source_dir/debian/copyright" ||
    fail "/usr/share/doc/pelk/copyright is not debian/copyright"

# Both programs hardened: position-independent, read-only relocations bound at start-up,
# fortified functions, no RUNPATH, no .comment; their debug symbols in pelk-dbgsym by build ID.
debug_root="$work/debug"
dpkg-deb -x "$dbgsym" "$debug_root" || fail "dpkg-deb -x of pelk-dbgsym failed"
for program in pelk pelk-batch; do
    binary="$root/usr/bin/$program"
    [[ -f $binary ]] || continue
    # Read whole before matching: grep -q would end a pipe early and fail it under pipefail.
    dynamic="$(readelf -d "$binary")"
    segments="$(readelf -l "$binary")"
    symbols="$(readelf -W --dyn-syms "$binary")"
    sections="$(readelf -W -S "$binary")"
    [[ $(readelf -h "$binary") == *"DYN (Position-Independent Executable"* ]] || fail "$program is not PIE"
    [[ $dynamic == *BIND_NOW* || $dynamic == *"Flags: NOW"* ]] || fail "$program is not bound at start-up (BIND_NOW)"
    [[ $segments == *GNU_RELRO* ]] || fail "$program has no read-only relocations (RELRO)"
    [[ $dynamic != *RUNPATH* && $dynamic != *RPATH* ]] || fail "$program has a library search path: $(grep PATH <<<"$dynamic")"
    [[ $symbols =~ __[a-z0-9_]+_chk@ ]] || fail "$program calls no fortified function"
    [[ $sections != *" .comment "* ]] || fail "$program keeps its .comment section"
    build_id="$(readelf -n "$binary" | sed -n 's/^ *Build ID: //p')"
    [[ -f $debug_root/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug ]] ||
        fail "pelk-dbgsym has no debug symbols for $program (build ID $build_id)"
done

grep -rlIE "$placeholder" "$root" >"$work/placeholders"
[[ ! -s $work/placeholders ]] || fail "a placeholder address in: $(tr '\n' ' ' <"$work/placeholders")"

desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop-file-validate refuses $id.desktop"
metainfo="$root/usr/share/metainfo/$id.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log" >&2; fail "appstreamcli validate --no-net refuses $id.metainfo.xml"; }
for element in "<project_license>MIT</project_license>" "<binary>pelk</binary>" "<binary>pelk-batch</binary>" \
    "<release version=\"$version\" date=\"$release_date\"" "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
    "<developer_name>PELK calculator developers</developer_name>"; do
    grep -qF "$element" "$metainfo" || fail "the metainfo lacks $element"
done
# A web address or a screenshot only where the project publishes one; so far it has none.
! grep -qE '<url|<screenshot' "$metainfo" || fail "the metainfo names an address: $(grep -E '<url|<screenshot' "$metainfo")"

# Both programs from the temporary root.
for program in pelk pelk-batch; do
    answer="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$program" --version 2>&1)"
    [[ $(head -n1 <<<"$answer") == "$program $version" ]] || fail "the packaged $program --version answers: $answer"
done
scored="$(printf 'id,raw,nart\nP01,25,20\n' | "$root/usr/bin/pelk-batch" 2>&1 | tr -d '\r')"
[[ $scored == *$'\nP01,25,20,11,10.82,8.774348,12.865652,23.74,-1.2600000000000015632,0.3736314070332506,' ]] ||
    fail "the packaged pelk-batch scores 25 and 20 as: $scored"

# pelk on a private X server, finding its icon among the package's files as a desktop would.
display_file="$work/display"
: >"$display_file"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for ((i = 0; i < 100; ++i)); do [[ -s $display_file ]] && break; sleep 0.1; done
if [[ -s $display_file ]]; then
    mkdir -p "$work/home" "$work/runtime" && chmod 700 "$work/runtime"
    env HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" \
        XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_DIRS="$root/usr/share" DISPLAY=":$(head -n1 "$display_file")" \
        QT_QPA_PLATFORM=xcb "$root/usr/bin/pelk" >"$work/pelk.log" 2>&1 &
    program_pid=$!
    window=""
    for ((i = 0; i < 100; ++i)); do
        window="$(DISPLAY=":$(head -n1 "$display_file")" xdotool search --onlyvisible --name '^PELK\.EXE' 2>/dev/null | head -n1)"
        [[ -n $window ]] && break
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [[ -z $window ]]; then
        fail "the packaged pelk showed no worksheet: $(cat "$work/pelk.log")"
    else
        icon="$(DISPLAY=":$(head -n1 "$display_file")" xprop -id "$window" _NET_WM_ICON | head -c 200)"
        [[ $icon == "_NET_WM_ICON(CARDINAL) = "*Icon* ]] || fail "the packaged pelk's window has no icon: $icon"
    fi
else
    fail "Xvfb did not start: $(cat "$work/xvfb.log")"
fi

finish
log "passed in $((SECONDS - stage_started)) s: lintian shows no tag; the second build gives the same bytes; hardened programs with debug symbols; both run from the unpacked package"
