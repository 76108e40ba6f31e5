#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The core, pelk-batch and golden-table tests once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (Clang) in a build folder of their own. Any finding ends the
# program under test at once with status 86, so the test that ran it fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-dependencies.sh --tests
source scripts/compiler-cache.sh

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
cmake -S . -B build-sanitizers -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ "${compiler_cache[@]}" \
    -DPELK_BUILD_GUI=OFF -DPELK_BUILD_BENCHMARKS=OFF -DPELK_BUILD_BATCH=ON \
    -DCMAKE_CXX_FLAGS="$sanitize -fno-omit-frame-pointer -DPELK_SANITIZED" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitize" >/dev/null
cmake --build build-sanitizers -j"$(nproc)" --target core_tests batch_tests batch_output_tests refuse_fchmod refuse_access_lists pelk-batch golden_table \
    file_writer_call_tests record_file_calls write_through_writer \
    decimal_tables_generator

export ASAN_OPTIONS="detect_leaks=1:exitcode=86:strict_string_checks=1:check_initialization_order=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=86"
cd build-sanitizers
ctest -L 'core|batch|golden' --output-on-failure --timeout 600
