#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets of fuzz/ with Clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of their own, and runs each for a short fixed
# time (PELK_FUZZ_SECONDS, 20 by default) from its committed seed corpus. New inputs go to
# a temporary folder; an input that fails is kept in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-dependencies.sh --tests
source scripts/compiler-cache.sh

seconds="${PELK_FUZZ_SECONDS:-20}"
targets=(fuzz_field_reader fuzz_previous_data fuzz_fixed_format fuzz_shortest_format fuzz_text_conversion
         fuzz_batch_csv fuzz_csv_reader)
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ "${compiler_cache[@]}" \
    -DPELK_BUILD_GUI=OFF -DPELK_BUILD_TESTS=OFF -DPELK_BUILD_BENCHMARKS=OFF -DPELK_BUILD_BATCH=ON \
    -DPELK_BUILD_FUZZERS=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $sanitize -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitize" >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/pelk-fuzz.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
mkdir -p build-fuzz/findings
failed=()
for target in "${targets[@]}"; do
    mkdir "$scratch/$target"
    if build-fuzz/fuzz/"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="build-fuzz/findings/$target-" "$scratch/$target" "fuzz/corpus/$target" \
        >"$scratch/$target.log" 2>&1; then
        echo "$target: $(grep -o 'stat::number_of_executed_units: [0-9]*\|Done [0-9]* runs' "$scratch/$target.log" | tail -1), no finding in ${seconds} s"
    else
        tail -n 40 "$scratch/$target.log"
        echo "$target: FINDING (kept in build-fuzz/findings/)"
        failed+=("$target")
    fi
done
if [[ ${#failed[@]} -gt 0 ]]; then
    echo "Fuzzing found faults in: ${failed[*]}"
    exit 1
fi
echo "Fuzzing: ${#targets[@]} targets, no finding"
