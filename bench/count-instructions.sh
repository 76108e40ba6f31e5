#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Instructions per unit (callgrind, inside Measured() only) of the integer arithmetic and of
# the x87 reference, each goal's ratio beside its goal:
#   bash bench/count-instructions.sh [BUILD]     (BUILD defaults to build-tests)
# Under valgrind the x87 computes at 53 bits, so its digits are wrong there; its instruction
# counts are what they are on the processor.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-tests}
program=$build/bench/arithmetic_instructions
[[ -x $program ]] || { echo "build $program first (cmake --build $build --target arithmetic_instructions)" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/pelk-count.XXXXXX")
trap 'rm -rf "$work"' EXIT

# count CASE PATH REPEAT UNITS: instructions per unit
count() {
    valgrind --tool=callgrind --toggle-collect='*Measured*' --callgrind-out-file="$work/out" \
        "$program" "$1" "$2" "$3" >/dev/null 2>"$work/log"
    local total
    total=$(grep -m1 '^summary:' "$work/out" | awk '{print $2}')
    echo $((total / $4))
}

printf '%-42s %14s %14s %8s %8s\n' "goal (instructions)" integer reference ratio "at most"
goal() {
    local name=$1 case=$2 reference=$3 repeat=$4 units=$5 limit=$6
    local ours theirs
    ours=$(count "$case" integer "$repeat" "$units")
    theirs=$(count "$case" "$reference" "$repeat" "$units")
    awk -v n="$name" -v a="$ours" -v b="$theirs" -v l="$limit" \
        'BEGIN { r = a / b; printf "%-42s %14d %14d %7.2fx %7.1fx %s\n", n, a, b, r, l, (r <= l ? "met" : "NOT MET") }'
}
goal "rows (conversion and columns), per row" rows x87 1 1000 1.3
goal "typical row (25, 20)" typical x87 100 100 1.3
goal "worst case (30.1, 0)" worst x87 1 1 1.5
goal "one exp call vs the C library's expl" exp expl 1 4096 1.3
