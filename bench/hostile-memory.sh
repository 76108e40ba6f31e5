#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# pelk-batch's peak memory on hostile rows, against the input's size and its longest cell (a
# benchmark, not a test; the goal is at most 3 times the longest cell):
#   a 20 MB line of commas under a one-column header (refused for its width);
#   a 500 MB cell in the raw column (refused), and the same cell in a column passed through;
#   a 2.2 GB cell in the raw column (more than 2^31 bytes).
# The inputs are made in a temporary folder and removed at the end; the output goes to
# /dev/null. PELK_HOSTILE_SCALE (default 1) scales the sizes down where disk or time is short.
# Usage: bench/hostile-memory.sh PELK_BATCH
set -euo pipefail
batch=${1:?usage: hostile-memory.sh PELK_BATCH}
scale=${PELK_HOSTILE_SCALE:-1}
work=$(mktemp -d "${TMPDIR:-/tmp}/pelk-hostile.XXXXXX")
trap 'rm -rf "$work"' EXIT

bytes() { awk -v n="$1" -v s="$scale" 'BEGIN { printf "%.0f", n * s }'; }
repeat() { head -c "$2" /dev/zero | tr '\0' "$1"; }

# name, options, then the file made from standard input
run() {
    local name=$1 options=$2 longest=$3 file=$work/input.csv
    cat > "$file"
    local size
    size=$(stat -c %s "$file")
    local status=0
    # shellcheck disable=SC2086
    /usr/bin/time -f "%M %e" -o "$work/time" "$batch" $options "$file" > /dev/null 2> "$work/stderr" || status=$?
    # time's last line; a line before it tells of a status other than 0
    read -r kilobytes seconds < <(tail -n 1 "$work/time")
    awk -v name="$name" -v size="$size" -v longest="$longest" -v kb="$kilobytes" -v s="$seconds" -v status="$status" \
        'BEGIN { peak = kb * 1024
                 ratio = longest > 0 ? sprintf("%5.2fx the longest cell", peak / longest) : sprintf("%5.2fx the input", peak / size)
                 printf "%-38s input %7.1f MB, longest cell %7.1f MB: peak %7.1f MB, %s (status %d, %.1f s)\n",
                        name, size / 1e6, longest / 1e6, peak / 1e6, ratio, status, s }'
    head -c 300 "$work/stderr" | head -n 1 | sed 's/^/    stderr: /'
    rm -f "$file"
}

commas=$(bytes 20000000)
{ printf 'raw\n'; repeat , "$commas"; printf '\n'; } | run "20 MB of commas, one-column header" --no-nart 0
cell=$(bytes 500000000)
{ printf 'id,raw,nart\nP1,'; repeat x "$cell"; printf ',20\n'; } | run "500 MB cell in the raw column" "" "$cell"
{ printf 'note,raw,nart\n'; repeat x "$cell"; printf ',25,20\n'; } | run "500 MB cell passed through" "" "$cell"
{ printf 'note,raw,nart\n'; repeat x "$cell"; printf ',25,20\n'; } | run "500 MB cell passed through, report" "--format report" "$cell"
cell=$(bytes 2200000000)
{ printf 'id,raw,nart\nP1,'; repeat x "$cell"; printf ',20\n'; } | run "2.2 GB cell in the raw column" "" "$cell"
