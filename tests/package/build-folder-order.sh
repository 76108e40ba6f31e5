#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/run.sh and the steps of docs/packaging.md for installing from the build tree share
# the folder `build`; whichever comes first, the other works after it. In a copy of the
# sources (the developer's own `build` stays as it is): run.sh, which builds and starts the
# program (here with --version, so that it answers and ends), then the documented install,
# then the documented configure, build and install (read from docs/packaging.md as a reader
# would copy them), then run.sh again.
#
# The build goes through the compiler cache when ccache is there (scripts/compiler-cache.sh):
# what is proven is the order of the commands, and the test build of the same sources has
# usually put every object into the cache already, so the whole program is compiled again
# only on a cold cache.
#
#   build-folder-order.sh SOURCE_DIR VERSION
set -uo pipefail

usage="usage: build-folder-order.sh SOURCE_DIR VERSION"
source_dir="$(cd "${1:?$usage}" && pwd)"
version="${2:?$usage}"

fail() { printf '[build-folder] FAIL: %s\n' "$*" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/pelk-build-folder.XXXXXX")"
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../util/copy-sources.sh"
copy_sources "$source_dir" "$work/source" || fail "copying the sources failed"
cd "$work/source" || fail "no copy of the sources"

source scripts/compiler-cache.sh
if [[ ${#compiler_cache[@]} -gt 0 ]]; then
    # CMake takes these for a new build folder, as it would the options: run.sh's and the
    # documented commands stay as they are. Paths relative to the copy hash as they do
    # relative to the developer's tree.
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR="$work/source"
fi

# The documented commands, from the first sh block under the heading.
documented="$(awk '/^## Installing from the build tree/ { section = 1 }
                   section && /^```sh$/ { inside = 1; next } inside && /^```/ { exit } inside' docs/packaging.md)"
configure_command="$(grep -m1 '^cmake -S \. -B build ' <<<"$documented")"
build_command="$(grep -m1 '^cmake --build build' <<<"$documented")"
grep -qx 'sudo cmake --install build' <<<"$documented" ||
    fail "docs/packaging.md's build-tree steps have no 'sudo cmake --install build': $documented"
[[ -n $configure_command && -n $build_command ]] ||
    fail "docs/packaging.md's build-tree steps lack 'cmake -S . -B build ...' or 'cmake --build build': $documented"

run_script() {
    local answer
    answer="$(env -u DISPLAY -u WAYLAND_DISPLAY bash scripts/run.sh --version 2>"$work/run.log")" ||
        { cat "$work/run.log" >&2; fail "scripts/run.sh --version failed ($1)"; }
    # The build's progress comes first, then the program's answer.
    grep -qx "pelk $version" <<<"$answer" || fail "scripts/run.sh --version answered: $answer ($1)"
}

# What the documented install puts into a prefix, checked file by file.
install_into() {
    local prefix="$1" when="$2" file
    cmake --install build --prefix "$prefix" >"$work/install.log" 2>&1 ||
        { cat "$work/install.log" >&2; fail "cmake --install build failed $when"; }
    for file in bin/pelk share/man/man1/pelk.1.gz share/doc/pelk/copyright share/doc/pelk/changelog.gz \
        share/doc/pelk/method.md share/applications/org.pelkcalculator.Pelk.desktop \
        share/icons/hicolor/scalable/apps/org.pelkcalculator.Pelk.svg \
        share/icons/hicolor/48x48/apps/org.pelkcalculator.Pelk.png \
        share/metainfo/org.pelkcalculator.Pelk.metainfo.xml; do
        [[ -f $prefix/$file ]] || fail "cmake --install build $when put no $file"
    done
}

run_script "first, in a fresh clone"
install_into "$work/prefix-after-run" "after scripts/run.sh"
bash -c "$configure_command" >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log" >&2; fail "the documented $configure_command failed"; }
bash -c "$build_command" >"$work/build.log" 2>&1 ||
    { tail -n 40 "$work/build.log" >&2; fail "the documented $build_command failed"; }
install_into "$work/prefix-after-docs" "after the documented configure and build"
run_script "after the documented steps"
printf '[build-folder] passed: scripts/run.sh and the documented install steps in either order\n'
