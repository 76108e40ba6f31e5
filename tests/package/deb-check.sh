#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package as a distribution takes it from upstream, built through debian/ with
# dpkg-buildpackage:
#
#  1. the upstream tarball made from a release tag by scripts/make-orig-tarball.sh (in a
#     repository of the tracked sources, tagged here), with debian/ beside it: the source
#     package (3.0 quilt) and the binary packages, checked with lintian --pedantic -I: any
#     tag that is shown fails, so every tag left is explained in a lintian-overrides file;
#  2. at the same time, the binary packages again in another folder from the same sources
#     (another path, time zone and umask): the .deb files must be byte for byte those of the
#     first build. Neither build uses a compiler cache, and neither runs the package's own
#     tests: the tests below run the built programs themselves;
#  3. the package unpacked: its files, its dependencies, the hardening of both programs, the
#     debug symbols, the desktop entry and the metainfo;
#  4. its autopkgtest (debian/tests) on the installed package, in a throwaway copy of this
#     machine (autopkgtest-overlay.sh): the golden table, the batch fixtures, the worked
#     examples of the method's document at the path the manual pages name, both command
#     lines, and pelk on a private X server. Without root it cannot run: the test then ends
#     as skipped (77) once everything else has passed.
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

for tool in dpkg-buildpackage dpkg-parsechangelog dpkg-source dh git xz lintian dpkg-deb readelf appstreamcli \
    desktop-file-validate autopkgtest; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-dependencies.sh --tests)"
done
finish

work="$(mktemp -d "${TMPDIR:-/tmp}/pelk-deb.XXXXXX")"
# The builds and lintian run in sessions of their own, ended whole (compilers included)
# when this script ends early.
build_pids=()
cleanup() {
    local pid
    for pid in "${build_pids[@]}"; do kill -- "-$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The newest entry of debian/changelog is this release, packaged: the upstream version of
# CMakeLists.txt with a Debian revision; its date is the builds' SOURCE_DATE_EPOCH.
changelog="$source_dir/debian/changelog"
package_version="$(dpkg-parsechangelog -l "$changelog" -S Version)"
[[ $package_version == *-* && ${package_version%-*} == "$version" && ${package_version##*-} =~ ^[0-9]+$ ]] ||
    fail "debian/changelog's newest entry is $package_version, not $version-REVISION for CMakeLists.txt's $version"
changelog_date="$(date -u -d "@$(dpkg-parsechangelog -l "$changelog" -S Timestamp)" +%F)"
[[ $changelog_date == "$release_date" ]] ||
    fail "debian/changelog's newest entry is dated $changelog_date, PELK_RELEASE_DATE is $release_date"
[[ $(cat "$source_dir/debian/source/format") == "3.0 (quilt)" ]] ||
    fail "debian/source/format is $(cat "$source_dir/debian/source/format"), not 3.0 (quilt)"
finish

source "$(dirname "${BASH_SOURCE[0]}")/../util/copy-sources.sh"
stage_started=$SECONDS

# A release as upstream makes it: the tracked sources committed and tagged on the release
# date, the upstream tarball made from the tag by the repository's own script.
upstream="$work/upstream"
copy_sources "$source_dir" "$upstream" || { fail "copying the sources failed"; finish; }
# No placeholder address anywhere in the sources (nor, below, in the package).
placeholder='example''\.org'
grep -rlIE "$placeholder" "$upstream" >"$work/placeholders"
[[ ! -s $work/placeholders ]] || fail "a placeholder address in: $(tr '\n' ' ' <"$work/placeholders")"
mkdir -p "$work/first" "$work/second/elsewhere"
release_time="$release_date 12:00:00 +0000"
if ! (cd "$upstream" && git init -q . && git add -A &&
      GIT_AUTHOR_DATE="$release_time" GIT_COMMITTER_DATE="$release_time" git -c user.name=pelk \
          -c user.email=maintainers@pelk.invalid commit -q -m "pelk $version" &&
      GIT_COMMITTER_DATE="$release_time" git -c user.name=pelk -c user.email=maintainers@pelk.invalid \
          tag -a "v$version" -m "pelk $version") >"$work/tag.log" 2>&1; then
    cat "$work/tag.log" >&2
    fail "committing and tagging the copy of the sources failed"
    finish
fi
orig="pelk_$version.orig.tar.xz"
(cd "$upstream" && bash scripts/make-orig-tarball.sh) >"$work/orig.log" 2>&1 && [[ -f $work/$orig ]] ||
    { cat "$work/orig.log" >&2; fail "scripts/make-orig-tarball.sh made no ../$orig"; finish; }
# The tarball holds the tagged files but debian/, each under pelk-VERSION/, and nothing else.
tar -tJf "$work/$orig" | grep -v '/$' | LC_ALL=C sort >"$work/orig.list" || fail "$orig is no xz tarball"
git -C "$upstream" ls-tree -r --name-only "v$version" | grep -v '^debian/' | sed "s|^|pelk-$version/|" |
    LC_ALL=C sort >"$work/tag.list"
diff "$work/tag.list" "$work/orig.list" >&2 ||
    fail "$orig does not hold exactly the tagged files but debian/ under pelk-$version/"

# Two trees from the same tarball and debian/, one for each build; the second deeper, of
# another name. A distribution's tree: the tarball unpacked, debian/ put into it.
for folder in "$work/first" "$work/second/elsewhere"; do
    cp "$work/$orig" "$folder/" && tar -C "$folder" -xJf "$work/$orig" &&
        cp -a "$upstream/debian" "$folder/pelk-$version/" || { fail "unpacking $orig into $folder failed"; finish; }
done

# No compiler cache may serve the pair: a cached object would hide a build that is not
# reproducible.
clean_path="$(tr ':' '\n' <<<"$PATH" | grep -v ccache | paste -sd:)"
# Starts dpkg-buildpackage in the folder given, with the environment given before the
# command; the log stays beside the folder.
start_build() {
    local folder="$1"
    shift
    (cd "$folder" && exec setsid env -u CCACHE_DIR -u CMAKE_CXX_COMPILER_LAUNCHER -u CMAKE_C_COMPILER_LAUNCHER \
        PATH="$clean_path" "$@") >"$folder.log" 2>&1 &
    build_pids+=($!)
}
# Both builds at once, one job each: the two cores stay busy through each build's serial
# steps (configure, linking, dh's steps, compression).
start_build "$work/first/pelk-$version" DEB_BUILD_OPTIONS="nocheck parallel=1" dpkg-buildpackage -us -uc
start_build "$work/second/elsewhere/pelk-$version" DEB_BUILD_OPTIONS="nocheck parallel=1" TZ=Pacific/Chatham \
    sh -c 'umask 0002 && exec dpkg-buildpackage -us -uc -b'
build_failed=0
for index in 0 1; do
    folder=("$work/first/pelk-$version" "$work/second/elsewhere/pelk-$version")
    if ! wait "${build_pids[index]}"; then
        tail -n 60 "${folder[index]}.log" >&2
        fail "dpkg-buildpackage in ${folder[index]} failed (the end of its log is above)"
        build_failed=1
    fi
done
build_pids=()
[[ $build_failed -eq 0 ]] || finish
log "built the source package, and the binary packages twice (at once, in two folders), in $((SECONDS - stage_started)) s"

architecture="$(dpkg --print-architecture)"
mapfile -t debs < <(cd "$work/first" && ls -- *.deb)
[[ ${#debs[@]} -eq 2 && -f "$work/first/pelk_${package_version}_$architecture.deb" &&
   -f "$work/first/pelk-dbgsym_${package_version}_$architecture.deb" ]] ||
    { fail "the build made these packages, not pelk and pelk-dbgsym $package_version: ${debs[*]}"; finish; }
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

# The source package: quilt, from the untouched tarball, the packaging in its own archive.
dsc="$work/first/pelk_$package_version.dsc"
[[ $(sed -n 's/^Format: //p' "$dsc" 2>/dev/null) == "3.0 (quilt)" ]] || fail "pelk_$package_version.dsc is not 3.0 (quilt)"
cmp -s "$work/first/$orig" "$work/$orig" || fail "the source package's $orig is not the tarball made from the tag"
[[ -f $work/first/pelk_$package_version.debian.tar.xz ]] || fail "no pelk_$package_version.debian.tar.xz"

# lintian on the source and both binary packages, while the checks below run. Every tag it
# shows fails: what is left is overridden, and each override says why in the comment above it.
changes="$work/first/pelk_${package_version}_$architecture.changes"
setsid lintian --pedantic -I --tag-display-limit 0 --fail-on error,warning,info,pedantic "$changes" \
    >"$work/lintian.log" 2>&1 &
lintian_pid=$!
build_pids=("$lintian_pid")
for overrides in "$source_dir"/debian/*lintian-overrides "$source_dir"/debian/source/lintian-overrides; do
    [[ -f $overrides ]] || continue
    awk -v file="${overrides#"$source_dir"/}" '
        /^#/ { explained = 1; next }
        /^[[:space:]]*$/ { explained = 0; next }
        !explained { printf "%s: override without a comment that says why: %s\n", file, $0; bad = 1 }
        END { exit bad }' "$overrides" >&2 || fail "a lintian override without its reason"
done

deb="$work/first/pelk_${package_version}_$architecture.deb"
dbgsym="$work/first/pelk-dbgsym_${package_version}_$architecture.deb"
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == pelk && $(field Version) == "$package_version" ]] ||
    fail "the package is $(field Package) $(field Version), not pelk $package_version"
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
expected_files=(
    usr/bin/pelk
    usr/bin/pelk-batch
    usr/share/applications/$id.desktop
    usr/share/icons/hicolor/scalable/apps/$id.svg
    usr/share/icons/hicolor/48x48/apps/$id.png
    usr/share/icons/hicolor/64x64/apps/$id.png
    usr/share/icons/hicolor/128x128/apps/$id.png
    usr/share/icons/hicolor/256x256/apps/$id.png
    usr/share/metainfo/$id.metainfo.xml
    usr/share/man/man1/pelk.1.gz
    usr/share/man/man1/pelk-batch.1.gz
    usr/share/doc/pelk/copyright
    usr/share/doc/pelk/changelog.Debian.gz
    usr/share/doc/pelk/method.md
    usr/share/doc/pelk/files.md
    usr/share/lintian/overrides/pelk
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

wait "$lintian_pid"
lintian_status=$?
build_pids=()
grep -v 'running with root privileges' "$work/lintian.log" | sed 's/^/[deb] lintian: /'
[[ $lintian_status -eq 0 ]] || fail "lintian --pedantic -I shows tags (status $lintian_status)"
finish

# The installed package's own tests, in a throwaway copy of this machine.
autopkgtest_status=0
bash "$(dirname "${BASH_SOURCE[0]}")/autopkgtest-overlay.sh" "$changes" "$work/autopkgtest" \
    >"$work/autopkgtest.log" 2>&1 || autopkgtest_status=$?
if [[ $autopkgtest_status -eq 77 ]]; then
    cat "$work/autopkgtest.log"
    log "passed in $((SECONDS - stage_started)) s, but for the autopkgtest, which needs root"
    exit 77
fi
summary="$work/autopkgtest/output/summary"
[[ -s $summary ]] && sed 's/^/[deb] autopkgtest: /' "$summary"
if [[ $autopkgtest_status -ne 0 ]]; then
    # What each failed test printed, then the end of the whole log.
    for failed in $(awk '$2 == "FAIL" { print $1 }' "$summary" 2>/dev/null); do
        for stream in stdout stderr; do
            [[ -s $work/autopkgtest/output/$failed-$stream ]] &&
                sed "s/^/[deb] autopkgtest $failed ($stream): /" "$work/autopkgtest/output/$failed-$stream" >&2
        done
    done
    tail -n 40 "$work/autopkgtest.log" >&2
    fail "autopkgtest on the installed package failed (status $autopkgtest_status; the failed tests' output and the end of its log are above)"
fi
# Every test of debian/tests/control ran and passed: none skipped, none missing.
expected_tests="$(sed -n 's/^Tests:[[:space:]]*//p' "$source_dir/debian/tests/control" | tr ', ' '\n\n' | grep . | sort)"
passed_tests="$(awk '$2 == "PASS" { print $1 }' "$summary" 2>/dev/null | sort)"
[[ $passed_tests == "$expected_tests" ]] ||
    fail "autopkgtest passed$(printf ' %s' $passed_tests), where debian/tests/control has$(printf ' %s' $expected_tests)"

finish
log "passed in $((SECONDS - stage_started)) s: lintian shows no tag; the second build gives the same bytes; hardened programs with debug symbols; autopkgtest passes on the installed package"
