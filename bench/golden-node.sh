#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The golden table natively and as WebAssembly under node, timed inside each process
# (bench/GoldenBenchmark.cpp), with the ratio beside its goal. Both are Release builds of
# the same sources, in build-bench/native and build-bench/wasm; both tables are compared
# with tests/golden/expected.csv first. Not a test: run it on an idle machine.
#   bash bench/golden-node.sh [RUNS [PASSES]]   (default 5 processes of 20 passes each)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-5} passes=${2:-20}

work=$(mktemp -d "${TMPDIR:-/tmp}/pelk-golden-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

bash scripts/install-platform-dependencies.sh wasm >/dev/null
export NODE_PATH=/usr/share/nodejs:/usr/lib/nodejs${NODE_PATH:+:$NODE_PATH}
common=(-DCMAKE_BUILD_TYPE=Release -DPELK_BUILD_GUI=OFF -DPELK_BUILD_TESTS=OFF -DPELK_BUILD_BENCHMARKS=ON)
build() {
    local folder=$1
    shift
    { cmake -S "$root" -B "$folder" "${common[@]}" "$@" &&
        cmake --build "$folder" --target golden_benchmark -j"$(nproc)"; } >"$work/build.log" 2>&1 ||
        { tail -40 "$work/build.log" >&2; exit 1; }
}
build build-bench/native
build build-bench/wasm -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/wasm32-emscripten.cmake"

inputs=tests/golden/inputs.csv expected=tests/golden/expected.csv

# Checks a side's table, then runs it: in-process figures and whole-process times.
measure() {
    local side=$1
    shift
    "$@" "$inputs" 2 "$work/$side.csv" >/dev/null
    cmp -s "$expected" "$work/$side.csv" || { echo "$side: the table differs from $expected" >&2; exit 1; }
    for ((run = 1; run <= runs; run++)); do
        "$@" "$inputs" "$passes" >"$work/$side.$run"
        # The whole process, start included, for comparison.
        /usr/bin/time -f %e -o "$work/$side.time.$run" "$@" "$inputs" 2 >/dev/null
    done
}
measure native build-bench/native/bench/golden_benchmark
measure wasm node build-bench/wasm/bench/golden_benchmark.js

# The median over the runs of a figure that each run printed.
median_of() {
    local side=$1 key=$2
    awk -v key="$key" '$1 == key { print $2 }' "$work/$side".[0-9]* | sort -g |
        awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
median_time() {
    cat "$work/$1".time.* | sort -g |
        awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
rows=$(awk '$1 == "rows" { print $2; exit }' "$work/native.1")
echo "golden table: $rows rows; $runs processes of $passes passes each, medians"
native_pass=$(median_of native median_ms) wasm_pass=$(median_of wasm median_ms)
native_first=$(median_of native first_ms) wasm_first=$(median_of wasm first_ms)
native_whole=$(median_time native) wasm_whole=$(median_time wasm)
awk -v n="$native_pass" -v w="$wasm_pass" 'BEGIN {
    r = w / n
    printf "  a pass, after the first:  native %8.2f ms   wasm %8.2f ms   ratio %.2fx   goal <= 2x: %s\n",
           n, w, r, r <= 2 ? "met" : "NOT met" }'
awk -v n="$native_first" -v w="$wasm_first" 'BEGIN {
    printf "  the first pass:           native %8.2f ms   wasm %8.2f ms   ratio %.2fx   (node compiles its hot code)\n", n, w, w / n }'
awk -v n="$native_whole" -v w="$wasm_whole" 'BEGIN {
    printf "  the whole process, 2 passes: native %5.2f s   wasm %5.2f s   ratio %.2fx   (node starts in about 0.1 s)\n", n, w, w / n }'
