#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package from a build folder with cpack, checks it with lintian (errors
# fail, warnings are listed), unpacks it into a temporary root and checks what it holds:
# both programs, which answer --version there without a display, the desktop entry, the
# icon, the AppStream metainfo, the man pages, the copyright and changelog, and library
# dependencies found by dpkg-shlibdeps.
#
#   deb-check.sh CPACK BUILD_DIR VERSION
set -uo pipefail

cpack_command="${1:?usage: deb-check.sh CPACK BUILD_DIR VERSION}"
build_dir="${2:?usage: deb-check.sh CPACK BUILD_DIR VERSION}"
version="${3:?usage: deb-check.sh CPACK BUILD_DIR VERSION}"

failures=0
fail() { printf '[deb] FAIL: %s\n' "$*" >&2; failures=$((failures + 1)); }
finish() {
    if [[ $failures -ne 0 ]]; then
        printf '[deb] %d check(s) failed\n' "$failures" >&2
        exit 1
    fi
}

for tool in dpkg-deb dpkg-shlibdeps lintian appstreamcli desktop-file-validate; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-dependencies.sh --tests)"
done
finish

work="$(mktemp -d "${TMPDIR:-/tmp}/pelk-deb.XXXXXX")"
trap 'rm -rf "$work"' EXIT

if ! (cd "$build_dir" && "$cpack_command" -G DEB -B "$work/out") >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    fail "cpack -G DEB failed"
    finish
fi
debs=("$work"/out/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { fail "cpack made no single .deb: ${debs[*]}"; finish; }
deb="${debs[0]}"
printf '[deb] built %s\n' "$(basename "$deb")"

# lintian: an error fails, a warning is shown. (It warns that it runs as root; not a finding.)
lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1
grep -v 'running with root privileges' "$work/lintian.log" | sed 's/^/[deb] lintian: /'
if grep -q '^E: ' "$work/lintian.log"; then
    fail "lintian reports errors"
fi

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == pelk ]] || fail "Package is '$(field Package)', not pelk"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', not $version"
depends="$(field Depends)"
# From dpkg-shlibdeps: the Qt libraries of the desktop program and libcsv of pelk-batch.
for library in libqt6widgets6 libqt6printsupport6 libcsv3 libc6; do
    [[ $depends == *"$library "* || $depends == *"$library," || $depends == *"$library" ]] ||
        fail "Depends lacks $library: $depends"
done

root="$work/root"
dpkg-deb -x "$deb" "$root" || { fail "dpkg-deb -x failed"; finish; }

readonly id=org.pelkcalculator.Pelk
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
    usr/share/doc/pelk/method.md
)
for file in "${expected_files[@]}"; do
    [[ -f $root/$file ]] || fail "the package lacks /$file"
done
# Nothing else: no headers, static libraries, test programs or build paths.
unexpected="$(cd "$root" && find . -type f | sed 's|^\./||' | sort |
              grep -vxF -f <(printf '%s\n' "${expected_files[@]}"))"
[[ -z $unexpected ]] || fail "the package holds files it should not:"$'\n'"$unexpected"

for program in pelk pelk-batch; do
    [[ -x $root/usr/bin/$program ]] || continue
    answer="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$program" --version 2>&1)"
    [[ $(head -n1 <<<"$answer") == "$program $version" ]] ||
        fail "the packaged $program --version answers: $answer"
    file -b "$root/usr/bin/$program" | grep -q 'not stripped' && fail "/usr/bin/$program is not stripped"
done

desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop-file-validate refuses $id.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log" >&2; fail "appstreamcli validate --no-net refuses $id.metainfo.xml"; }
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo has no release entry for $version"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$root/usr/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo does not launch $id.desktop"
for page in pelk pelk-batch; do
    gzip -t "$root/usr/share/man/man1/$page.1.gz" 2>/dev/null || fail "/usr/share/man/man1/$page.1.gz is not gzip"
done

finish
printf '[deb] passed: lintian without errors; programs, desktop entry, icon, metainfo, man pages, copyright, changelog\n'
