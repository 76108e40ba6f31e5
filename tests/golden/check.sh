#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Compares a program's golden-table output with the committed expected file, byte for byte.
#   check.sh table INPUTS EXPECTED -- COMMAND...   COMMAND INPUTS OUTPUT writes the table
#   check.sh batch INPUTS EXPECTED -- COMMAND...   COMMAND is pelk-batch, run on the same rows
# COMMAND may start with an emulator (qemu-aarch64 -L ..., wine, node).
set -euo pipefail
mode=$1 inputs=$2 expected=$3
[[ $4 == -- ]] || { echo "usage: check.sh table|batch INPUTS EXPECTED -- COMMAND..." >&2; exit 2; }
shift 4

work=$(mktemp -d "${TMPDIR:-/tmp}/pelk-golden.XXXXXX")
trap 'rm -rf "$work"' EXIT

case $mode in
table)
    "$@" "$inputs" "$work/output.csv"
    ;;
batch)
    # pelk-batch takes one option for the whole file: score every row both ways and keep,
    # for each row, the line of the option it names. Input errors make pelk-batch exit 1.
    grep -v '^#' "$inputs" >"$work/rows.csv"
    status=0
    "$@" -o "$work/nart.csv" "$work/rows.csv" 2>/dev/null || status=$?
    [[ $status -le 1 ]] || { echo "pelk-batch failed with status $status" >&2; exit 1; }
    status=0
    "$@" --no-nart -o "$work/plain.csv" "$work/rows.csv" 2>/dev/null || status=$?
    [[ $status -le 1 ]] || { echo "pelk-batch --no-nart failed with status $status" >&2; exit 1; }
    paste -d '\n' "$work/nart.csv" "$work/plain.csv" |
        awk 'NR % 2 == 1 { nart = $0; next }
             FNR == 2 || index(nart, "nart,") == 1 { printf "%s\n", nart; next }
             { printf "%s\n", $0 }' >"$work/output.csv"
    ;;
*)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac

if ! cmp "$expected" "$work/output.csv"; then
    diff <(tr -d '\r' <"$expected") <(tr -d '\r' <"$work/output.csv") | head -20 || true
    exit 1
fi
echo "$mode: $(($(wc -l <"$expected") - 1)) rows identical to $(basename "$expected")"
