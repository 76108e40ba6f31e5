#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The worked examples in docs/method.md are the program's own output: the CSV block is what
# pelk-batch writes for its inputs today, and the report block is the report of its first row.
#
#   method-examples.sh PATH/TO/pelk-batch PATH/TO/method.md
set -euo pipefail

batch="${1:?usage: method-examples.sh PATH/TO/pelk-batch PATH/TO/method.md}"
document="${2:?usage: method-examples.sh PATH/TO/pelk-batch PATH/TO/method.md}"
work="$(mktemp -d "${TMPDIR:-/tmp}/pelk-method.XXXXXX")"
trap 'rm -rf "$work"' EXIT

fail()
{
    printf 'method-examples: FAIL: %s\n' "$*" >&2
    exit 1
}

# The lines between a fence that opens with the given word and the next fence.
fenced_block()
{
    awk -v opening="\`\`\`$1" '$0 == opening {inside = 1; next} inside && /^```/ {exit} inside' "$document"
}

fenced_block csv >"$work/documented.csv"
[[ $(wc -l <"$work/documented.csv") -ge 2 ]] || fail "no \`\`\`csv block with examples in $document"
cut -d, -f1-3 "$work/documented.csv" >"$work/inputs.csv"
status=0
"$batch" "$work/inputs.csv" -o "$work/computed.csv" 2>"$work/stderr" || status=$?
((status == 0)) || fail "pelk-batch ended with status $status: $(cat "$work/stderr")"
# pelk-batch ends its CSV lines with CR LF; the document's lines end with LF.
tr -d '\r' <"$work/computed.csv" >"$work/computed-lf.csv"
mv "$work/computed-lf.csv" "$work/computed.csv"
diff -u "$work/documented.csv" "$work/computed.csv" >&2 ||
    fail "the CSV block of $document differs from what pelk-batch writes (diff above: - documented, + computed)"

# The report block: an empty line first and last, as the results text has them.
awk '$0 == "```" && !inside && previous ~ /no notes\):$/ {inside = 1; next}
     inside && /^```/ {exit}
     inside {print}
     {previous = $0}' "$document" >"$work/documented-report.txt"
[[ -s "$work/documented-report.txt" ]] || fail "no report block after \"(no notes):\" in $document"
head -n2 "$work/inputs.csv" | cut -d, -f2-3 >"$work/first-row.csv"
LC_ALL=C "$batch" --format report "$work/first-row.csv" | tr -d '\r' >"$work/computed-report.txt"
diff -u "$work/documented-report.txt" "$work/computed-report.txt" >&2 ||
    fail "the report block of $document differs from pelk-batch's report (diff above: - documented, + computed)"
printf 'method-examples: %d worked examples and the report agree with pelk-batch\n' \
    "$(($(wc -l <"$work/documented.csv") - 1))"
