#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/run.sh and the README's steps for installing from the build tree share the folder
# `build`; whichever comes first, the other works after it. In a copy of the sources (the
# developer's own `build` stays as it is): run.sh, which builds and starts the program (here
# with --version, so that it answers and ends), then the README's install, then the README's
# configure, build and install, then run.sh again.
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
copy_sources "$source_dir" "$work/source"
cd "$work/source" || fail "no copy of the sources"

run_script() {
    local answer
    answer="$(env -u DISPLAY -u WAYLAND_DISPLAY bash scripts/run.sh --version 2>"$work/run.log")" ||
        { cat "$work/run.log" >&2; fail "scripts/run.sh --version failed ($1)"; }
    # The build's progress comes first, then the program's answer.
    grep -qx "pelk $version" <<<"$answer" || fail "scripts/run.sh --version answered: $answer ($1)"
}

# What the README's install puts into a prefix, checked file by file.
install_into() {
    local prefix="$1" when="$2" file
    cmake --install build --prefix "$prefix" >"$work/install.log" 2>&1 ||
        { cat "$work/install.log" >&2; fail "cmake --install build failed $when"; }
    for file in bin/pelk share/man/man1/pelk.1.gz share/doc/pelk/copyright share/doc/pelk/changelog.gz \
        share/applications/org.pelkcalculator.Pelk.desktop share/icons/hicolor/scalable/apps/org.pelkcalculator.Pelk.svg \
        share/metainfo/org.pelkcalculator.Pelk.metainfo.xml; do
        [[ -f $prefix/$file ]] || fail "cmake --install build $when put no $file"
    done
}

run_script "first, in a fresh clone"
install_into "$work/prefix-after-run" "after scripts/run.sh"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELK_BUILD_TESTS=OFF -DPELK_BUILD_BENCHMARKS=OFF \
    >"$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; fail "the README's cmake -S . -B build failed"; }
cmake --build build -j"$(nproc)" >"$work/build.log" 2>&1 ||
    { tail -n 40 "$work/build.log" >&2; fail "the README's cmake --build build failed"; }
install_into "$work/prefix-after-readme" "after the README's configure and build"
run_script "after the README's steps"
printf '[build-folder] passed: scripts/run.sh and the README install steps in either order\n'
