#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the core for other compilers and machines and runs, on each, the core tests and
# the golden table, whose output must be byte-identical to tests/golden/expected.csv:
#   clang     x86-64 Linux with Clang: core tests, pelk-batch, golden table
#   aarch64   aarch64 Linux under qemu-user: core tests, pelk-batch, golden table
#   mingw     Windows x64 under wine: core tests, golden table
#   wasm      WebAssembly under node: core tests, golden table
# PELK_PLATFORMS (space-separated) chooses some of them; the default is all four. Builds
# stay in build-platforms/ so a second run is incremental.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

read -r -a platforms <<<"${PELK_PLATFORMS:-clang aarch64 mingw wasm}"
[[ ${#platforms[@]} -gt 0 ]] || exit 0

bash scripts/install-platform-dependencies.sh "${platforms[@]}"

out=$root/build-platforms
mkdir -p "$out"

# Wine keeps its state in a prefix of our own, removed at the end with its server.
export WINEDEBUG=-all
wine_prefix=
cleanup() {
    if [[ -n $wine_prefix ]]; then
        WINEPREFIX=$wine_prefix wineserver -k 2>/dev/null || true
        rm -rf "$wine_prefix"
    fi
}
trap cleanup EXIT
for platform in "${platforms[@]}"; do
    if [[ $platform == mingw ]]; then
        wine_prefix=$(mktemp -d "${TMPDIR:-/tmp}/pelk-wine.XXXXXX")
        export WINEPREFIX=$wine_prefix
    fi
done

# emscripten's JavaScript tools need Debian's node modules (node-acorn), which a node
# that did not come from Debian does not look for.
export NODE_PATH=/usr/share/nodejs:/usr/lib/nodejs${NODE_PATH:+:$NODE_PATH}

common=(-DCMAKE_BUILD_TYPE=Release -DPELK_BUILD_GUI=OFF -DPELK_BUILD_BENCHMARKS=OFF)
# A compiler cache for every compiler, emscripten's too.
source "$root/scripts/compiler-cache.sh"

# Configure, build only what the platform runs, and run it; everything into one log.
build_and_test() {
    local platform=$1 jobs=$2
    local build=$out/$platform
    local configure=(cmake -S "$root" -B "$build" "${common[@]}" "${compiler_cache[@]}")
    local targets=(golden_table)
    local labels="golden"
    case $platform in
    clang)
        configure+=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/clang.cmake")
        configure+=(-DPELK_BUILD_BATCH=ON)
        targets+=(core_tests pelk-batch decimal_tables_generator) labels="core|golden" ;;
    aarch64)
        configure+=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/aarch64-linux-gnu.cmake"
                    -DPELK_GTEST_SOURCE_DIR=/usr/src/googletest -DPELK_BUILD_BATCH=ON)
        targets+=(core_tests pelk-batch) labels="core|golden" ;;
    mingw)
        configure+=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/x86_64-w64-mingw32.cmake"
                    -DPELK_GTEST_SOURCE_DIR=/usr/src/googletest -DPELK_BUILD_BATCH=OFF)
        targets+=(core_tests) labels="core|golden" ;;
    wasm)
        configure+=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/wasm32-emscripten.cmake"
                    -DPELK_GTEST_SOURCE_DIR=/usr/src/googletest -DPELK_BUILD_BATCH=OFF)
        targets+=(core_tests) labels="core|golden" ;;
    esac
    "${configure[@]}" &&
        cmake --build "$build" -j"$jobs" --target "${targets[@]}" &&
        (cd "$build" && ctest --output-on-failure --timeout 600 -L "$labels")
}

# Two platforms at a time, one compiler job each: while one runs its tests in an
# emulator, the other compiles.
slots=2
[[ ${#platforms[@]} -lt 2 ]] && slots=1
jobs=$(( $(nproc) / slots ))
[[ $jobs -ge 1 ]] || jobs=1
start=$SECONDS
running=0
for platform in "${platforms[@]}"; do
    case $platform in clang | aarch64 | mingw | wasm) ;; *) echo "unknown platform: $platform" >&2; exit 2 ;; esac
    if [[ $running -ge $slots ]]; then
        wait -n || true
        running=$((running - 1))
    fi
    (
        begin=$SECONDS
        status=0
        build_and_test "$platform" "$jobs" >"$out/$platform.log" 2>&1 || status=$?
        echo "$status $((SECONDS - begin))" >"$out/$platform.status"
    ) &
    running=$((running + 1))
done
wait

passed=0 failed=0
for platform in "${platforms[@]}"; do
    read -r status seconds <"$out/$platform.status"
    if [[ $status -eq 0 ]]; then
        passed=$((passed + 1))
        echo "platform $platform: passed in ${seconds}s ($(grep -E 'tests passed' "$out/$platform.log" | tail -1))"
    else
        failed=$((failed + 1))
        echo "platform $platform: FAILED after ${seconds}s; the end of $out/$platform.log:"
        tail -40 "$out/$platform.log"
    fi
done
echo "platforms: $passed passed, $failed failed in $((SECONDS - start))s"
[[ $failed -eq 0 ]]
