#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The command line of pelk (and of pelk-batch, when it is built), run without any display:
# --help and --version answer on stdout with status 0, a usage error goes to stderr with
# status 2, Qt's own options reach Qt, and both programs name the same arithmetic.
#
#   command-line.sh VERSION PELK [PELK_BATCH]
set -uo pipefail

version="${1:?usage: command-line.sh VERSION PELK [PELK_BATCH]}"
pelk="${2:?usage: command-line.sh VERSION PELK [PELK_BATCH]}"
batch="${3:-}"

work="$(mktemp -d "${TMPDIR:-/tmp}/pelk-cli.XXXXXX")"
trap 'rm -rf "$work"' EXIT

failures=0
fail() { printf '[cli] FAIL: %s\n' "$*" >&2; failures=$((failures + 1)); }

# Should a platform failure ever abort again, no core file is left behind.
ulimit -c 0

# Runs a program with no display of any kind; sets status, out and err.
run() {
    { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" >"$work/out" 2>"$work/err"; } 2>/dev/null
    status=$?
    out="$(cat "$work/out")"
    err="$(cat "$work/err")"
}

# arguments | expected status | a text stdout must hold | a text stderr must hold
cases=(
    "--help|0|--version|"
    "-h|0|--help|"
    "--version|0|pelk $version|"
    "-v|0|pelk $version|"
    "-platform offscreen --version|0|pelk $version|"
    "--no-such-option|2||no-such-option"
    "-x|2||'x'"
    "results.txt|2||results.txt"
    "-platform|2||platform"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r arguments expected want_out want_err <<<"$entry"
    read -ra words <<<"$arguments"
    run "$pelk" "${words[@]}"
    [[ $status -eq $expected ]] || fail "pelk $arguments: status $status, not $expected ($err)"
    if [[ $expected -eq 0 ]]; then
        [[ $out == *"$want_out"* ]] || fail "pelk $arguments: stdout lacks '$want_out': $out"
        [[ -z $err ]] || fail "pelk $arguments: stderr is not empty: $err"
    else
        [[ -z $out ]] || fail "pelk $arguments: stdout is not empty: $out"
        [[ $err == *"$want_err"* ]] || fail "pelk $arguments: stderr lacks '$want_err': $err"
        [[ $err == *"--help"* ]] || fail "pelk $arguments: stderr does not point to --help: $err"
    fi
done

# --help lists the two options of the program and none of Qt's, which stay hidden.
run "$pelk" --help
listed="$(grep -E '^ +-' <<<"$out" | sed -E 's/^ +//; s/  .*//')"
[[ $listed == $'-h, --help\n-v, --version' ]] || fail "pelk --help lists these options: $listed"

# The version answer is two lines: "pelk VERSION" and the arithmetic.
run "$pelk" --version
mapfile -t lines <<<"$out"
[[ ${#lines[@]} -eq 2 && ${lines[0]} == "pelk $version" && ${lines[1]} == "arithmetic: "?* ]] ||
    fail "pelk --version is not 'pelk $version' and an arithmetic line: $out"
pelk_arithmetic="${lines[1]:-}"

# A Qt option is left to Qt: an unknown platform is Qt's failure, not a usage error. Qt's
# messages say which platforms there are; the program ends with status 1, not an abort.
run "$pelk" -platform no-such-platform
[[ $status -eq 1 ]] || fail "pelk -platform no-such-platform: status $status, not 1"
[[ $err == *'"no-such-platform"'* && $err != *"Try 'pelk --help'"* ]] ||
    fail "pelk -platform no-such-platform did not reach Qt: $err"

# Without a display, or with one that cannot be opened: one line on stderr that says so and
# how to set one, nothing on stdout, status 1 (never an abort with a core dump).
unused_display=4711
while [[ -e /tmp/.X11-unix/X$unused_display || -e /tmp/.X$unused_display-lock ]]; do
    unused_display=$((unused_display + 1))
done
# environment for env | a text the line must hold
display_cases=(
    "|no display found: * set DISPLAY"
    "-platform xcb|no display found: * set DISPLAY"
    "WAYLAND_DISPLAY=pelk-no-such-wayland|no display found: * set DISPLAY"
    "DISPLAY=:$unused_display|cannot open the display \":$unused_display\": check that DISPLAY names"
)
for entry in "${display_cases[@]}"; do
    IFS='|' read -r setting want <<<"$entry"
    arguments=()
    environment=()
    if [[ $setting == -platform* ]]; then
        read -ra arguments <<<"$setting"
    elif [[ -n $setting ]]; then
        environment=("$setting")
    fi
    { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${environment[@]}" "$pelk" "${arguments[@]}" \
        >"$work/out" 2>"$work/err"; } 2>/dev/null
    status=$?
    err="$(cat "$work/err")"
    [[ $status -eq 1 ]] || fail "pelk with '$setting' and no display: status $status, not 1 ($err)"
    [[ ! -s $work/out ]] || fail "pelk with '$setting' and no display wrote on stdout: $(cat "$work/out")"
    # shellcheck disable=SC2053 # the wanted text is a pattern
    [[ $(wc -l <"$work/err") -eq 1 && $err == "pelk: "$want* ]] ||
        fail "pelk with '$setting' and no display did not say so in one line: $err"
done

# A failed write of the answer is a failure.
if [[ -w /dev/full ]]; then
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$pelk" --version >/dev/full 2>"$work/err"
    status=$?
    [[ $status -ne 0 ]] || fail "pelk --version >/dev/full reported success"
fi

if [[ -n $batch ]]; then
    run "$batch" --version
    mapfile -t lines <<<"$out"
    [[ $status -eq 0 && ${#lines[@]} -eq 2 && ${lines[0]} == "pelk-batch $version" ]] ||
        fail "pelk-batch --version: status $status, $out"
    [[ ${lines[1]:-} == "$pelk_arithmetic" ]] ||
        fail "the two programs name different arithmetic: '$pelk_arithmetic' and '${lines[1]:-}'"
fi

if [[ $failures -ne 0 ]]; then
    printf '[cli] %d check(s) failed\n' "$failures" >&2
    exit 1
fi
printf '[cli] passed: --help, --version, usage errors, Qt options\n'
