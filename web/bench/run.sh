#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the browser page's benchmark (web/bench/bench.mjs): builds the page, the native
# arithmetic benchmark and pelk-batch (in build-tests when that build has the benchmarks and
# pelk-batch, else in build-web/native), then prints the figures.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
bash scripts/install-platform-dependencies.sh web browser
bash scripts/build-web.sh >/dev/null
native=$root/build-tests
if ! grep -qs '^PELK_BUILD_BENCHMARKS:BOOL=ON' "$native/CMakeCache.txt" ||
    ! grep -qs '^PELK_BUILD_BATCH:BOOL=ON' "$native/CMakeCache.txt"; then
    native=$root/build-web/native
    cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELK_BUILD_BENCHMARKS=ON \
        -DPELK_BUILD_BATCH=ON -DPELK_BUILD_GUI=OFF -DPELK_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$native" --target arithmetic_benchmark pelk-batch -j"$(nproc)" >/dev/null
node web/bench/bench.mjs "$root/build-web" "$native/bench/arithmetic_benchmark" "$native/batch/pelk-batch"
