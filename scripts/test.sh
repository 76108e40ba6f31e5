#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what the tests need, builds everything and runs every test.
#
#   bash scripts/test.sh           every stage: the native CTest suite, the four platforms,
#                                  the browser page, the sanitizers and the fuzzers
#   bash scripts/test.sh --quick   the native CTest suite alone, without the two tests that
#                                  build the whole program again (the Debian package and the
#                                  build-folder order): for the edit-build-test loop
#
# After the native build, the stages run two at a time (a machine with more cores runs more),
# each into a log of its own in build-tests/stages/; the end prints each stage's time and
# status, and the end of the log of any stage that failed.
#
# PELK_TEST_LOAD=N keeps N more cores busy for the whole run (bounded busy loops started here
# and stopped when the script ends), to check that nothing depends on the machine being idle.
# PELK_TEST_JOBS sets how many stages and tests run at once (default: the number of cores,
# at least 2).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

quick=false
for argument in "$@"; do
    case $argument in
    --quick) quick=true ;;
    -h | --help) sed -n '3,19p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "usage: test.sh [--quick]" >&2; exit 2 ;;
    esac
done

started=$SECONDS
bash scripts/install-dependencies.sh --tests
# Everything is installed before any stage starts, so that no two stages wait for apt.
$quick || bash scripts/install-platform-dependencies.sh clang aarch64 mingw wasm web browser

jobs="${PELK_TEST_JOBS:-$(nproc)}"
[[ $jobs -ge 2 ]] || jobs=2

# Cleanup of what this script starts: the busy loops and the private CUPS.
load_pids=()
cups_folder=""
cleanup() {
    local pid
    for pid in "${load_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    [[ -n $cups_folder ]] && bash "$root/scripts/private-cups.sh" stop "$cups_folder"
    return 0
}
trap cleanup EXIT
trap 'exit 130' INT TERM

load="${PELK_TEST_LOAD:-0}"
if [[ $load -gt 0 ]]; then
    echo "Keeping $load core(s) busy for the whole run (PELK_TEST_LOAD=$load)"
    for ((i = 0; i < load; ++i)); do
        # Bounded, so that even a killed run leaves nothing spinning for long.
        timeout 3h bash -c 'while :; do :; done' &
        load_pids+=($!)
    done
fi

source scripts/compiler-cache.sh
cmake -S . -B build-tests -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELK_BUILD_BATCH=ON "${compiler_cache[@]}" >/dev/null
cmake --build build-tests -j"$(nproc)"
echo "native build: $((SECONDS - started))s since the start"

# The real print test prints on a private CUPS (its own configuration, spool and socket),
# never on the machine's own: started here, stopped when this script ends. Here a print test
# that cannot print fails rather than skips.
export PELK_TEST_REQUIRE_PRINTING=1
cups_folder="$(mktemp -d "${TMPDIR:-/tmp}/pelk-cups.XXXXXX")"
if bash scripts/private-cups.sh start "$cups_folder"; then
    export CUPS_SERVER="$cups_folder/cups.sock" PELK_TEST_CUPS_SPOOL="$cups_folder/spool"
else
    echo "The private CUPS could not be started; the real print test will fail."
fi

native_suite() {
    cd "$root/build-tests"
    local exclude=()
    $quick && exclude=(-E '^(debian_package|build_folder_order)$')
    ctest --output-on-failure --timeout 1800 -j"$jobs" "${exclude[@]}"
}
platforms_stage() { bash "$root/scripts/test-platforms.sh"; }
sanitizers_stage() { bash "$root/scripts/test-sanitizers.sh"; }
web_stage() { bash "$root/scripts/test-web.sh"; }
fuzz_stage() { bash "$root/scripts/test-fuzz.sh"; }

if $quick; then
    native_suite
    echo "quick: the native suite passed in $((SECONDS - started))s"
    exit 0
fi

# The stages, longest first. Each runs in the background into its own log; at most $jobs
# run at once.
stages=(native platforms sanitizers web fuzz)
declare -A stage_command=([native]=native_suite [platforms]=platforms_stage
    [sanitizers]=sanitizers_stage [web]=web_stage [fuzz]=fuzz_stage)
logs="$root/build-tests/stages"
rm -rf "$logs"
mkdir -p "$logs"
declare -A stage_pid=() stage_began=() stage_status=() stage_seconds=()

start_stage() {
    local name=$1
    echo "stage $name: started ($((SECONDS - started))s since the start; log build-tests/stages/$name.log)"
    stage_began[$name]=$SECONDS
    (
        cd "$root"
        set +e
        "${stage_command[$name]}" >"$logs/$name.log" 2>&1
    ) &
    stage_pid[$name]=$!
}

# Waits until a running stage has ended, and records every one that has.
reap_stage() {
    local name status ended=false
    while ! $ended; do
        for name in "${!stage_pid[@]}"; do
            kill -0 "${stage_pid[$name]}" 2>/dev/null || ended=true
        done
        $ended || sleep 1
    done
    for name in "${!stage_pid[@]}"; do
        if ! kill -0 "${stage_pid[$name]}" 2>/dev/null; then
            status=0
            wait "${stage_pid[$name]}" || status=$?
            stage_status[$name]=$status
            stage_seconds[$name]=$((SECONDS - stage_began[$name]))
            unset "stage_pid[$name]"
            if [[ $status -eq 0 ]]; then
                echo "stage $name: passed in ${stage_seconds[$name]}s"
            else
                echo "stage $name: FAILED (status $status) after ${stage_seconds[$name]}s"
            fi
        fi
    done
}

for name in "${stages[@]}"; do
    while [[ ${#stage_pid[@]} -ge $jobs ]]; do reap_stage; done
    start_stage "$name"
done
while [[ ${#stage_pid[@]} -gt 0 ]]; do reap_stage; done

failed=()
echo
echo "stage        time   result"
for name in "${stages[@]}"; do
    result=passed
    [[ ${stage_status[$name]} -eq 0 ]] || { result=FAILED; failed+=("$name"); }
    summary="$(grep -E 'tests passed|passed in|no finding|Fuzzing:' "$logs/$name.log" | tail -1)"
    printf '%-12s %4ss  %s  %s\n' "$name" "${stage_seconds[$name]}" "$result" "$summary"
done
for name in "${failed[@]}"; do
    echo
    echo "==== the end of build-tests/stages/$name.log ===="
    tail -n 150 "$logs/$name.log"
done
echo
echo "whole run: $((SECONDS - started))s"
if [[ ${#failed[@]} -gt 0 ]]; then
    echo "FAILED stages: ${failed[*]}"
    exit 1
fi
echo "every stage passed"
