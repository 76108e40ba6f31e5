#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The generated man pages: free of warnings from mandoc's and groff's checkers, and naming
# every option that the program's --help lists.
#
#   man-pages-check.sh MAN_FOLDER PROGRAM...
set -uo pipefail

man_folder="${1:?usage: man-pages-check.sh MAN_FOLDER PROGRAM...}"
shift
failures=0
fail() { printf '[man] FAIL: %s\n' "$*" >&2; failures=$((failures + 1)); }

for tool in mandoc groff; do
    command -v "$tool" >/dev/null || { fail "$tool is not installed (scripts/install-dependencies.sh --tests)"; exit 1; }
done

for program in "$@"; do
    name="$(basename "$program")"
    page="$man_folder/$name.1"
    [[ -f $page ]] || { fail "no man page $page"; continue; }
    [[ -f $page.gz ]] && gzip -t "$page.gz" || fail "no well-formed $page.gz to install"

    lint="$(mandoc -T lint "$page" 2>&1)"
    [[ -z $lint ]] || fail "mandoc -T lint $name.1:"$'\n'"$lint"
    groff_warnings="$(groff -ww -man -z "$page" 2>&1)"
    [[ -z $groff_warnings ]] || fail "groff -ww -man -z $name.1:"$'\n'"$groff_warnings"

    # The page as a reader sees it, without the overstrike of bold and underline.
    text="$(mandoc -T utf8 "$page" | sed 's/.\x08//g')"
    [[ $text == *"NAME"*"$name - "* ]] || fail "$name.1 has no NAME line for $name"
    help="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --help)" ||
        { fail "$name --help failed"; continue; }
    options="$(grep -E '^ +-' <<<"$help" | grep -oE '(^|[ ,])--?[A-Za-z][A-Za-z-]*' | tr -d ' ,' | sort -u)"
    [[ -n $options ]] || fail "no options found in $name --help"
    for option in $options; do
        grep -qE -- "(^|[^A-Za-z-])$option([^A-Za-z-]|$)" <<<"$text" ||
            fail "$name.1 does not mention $option, which $name --help lists"
    done
done

if [[ $failures -ne 0 ]]; then
    printf '[man] %d check(s) failed\n' "$failures" >&2
    exit 1
fi
printf '[man] passed: %s\n' "$*"
