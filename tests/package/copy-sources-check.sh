#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The copy of the sources that the package and build-order tests build from holds what the
# repository tracks, as the working tree has it, and nothing else: in a small repository
# with an edited, a staged, a deleted and a linked file beside untracked ones, a build folder
# of a name .gitignore does not know (b/) and an ignored one.
#
#   copy-sources-check.sh
set -uo pipefail

failures=0
fail() { printf '[copy-sources] FAIL: %s\n' "$*" >&2; failures=$((failures + 1)); }

work="$(mktemp -d "${TMPDIR:-/tmp}/pelk-copy-sources.XXXXXX")"
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../util/copy-sources.sh"

repository="$work/repository"
mkdir -p "$repository/docs" "$repository/b/app" "$repository/build-tests" "$repository/.hidden"
cd "$repository" || exit 1
git init -q .
printf 'build-*/\n' >.gitignore
printf 'committed\n' >committed.txt
printf 'before\n' >edited.txt
printf 'tracked, then deleted\n' >deleted.txt
printf 'blank in its name\n' >"docs/with blank.md"
printf 'a dot file\n' >.hidden/settings
ln -s committed.txt link.txt
git add -A
git -c user.name=test -c user.email=test@pelk.invalid commit -q -m sources ||
    { fail "git commit failed"; exit 1; }
printf 'after\n' >edited.txt
rm deleted.txt
printf 'staged\n' >staged.txt
git add staged.txt
printf 'untracked\n' >untracked.txt
printf 'object\n' >b/app/main.o
printf 'object\n' >build-tests/main.o

copy="$work/copy"
copy_sources "$repository" "$copy" || fail "copy_sources returned a failure"

listing="$(cd "$copy" && find . -mindepth 1 \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)"
expected="$(printf '%s\n' .gitignore .hidden/settings committed.txt "docs/with blank.md" edited.txt link.txt staged.txt |
            LC_ALL=C sort)"
[[ $listing == "$expected" ]] ||
    fail "the copy holds"$'\n'"$listing"$'\n'"where the repository tracks"$'\n'"$expected"
[[ ! -e $copy/b ]] || fail "the untracked build folder b/ was copied"
[[ $(cat "$copy/edited.txt" 2>/dev/null) == after ]] || fail "the copy lacks the uncommitted edit of edited.txt"
[[ -L $copy/link.txt && $(readlink "$copy/link.txt") == committed.txt ]] || fail "link.txt is not copied as the link it is"

# A folder of sources inside another repository that does not track them (a release unpacked
# in a home folder kept in git) is copied as it is, but for its build folders.
mkdir -p "$repository/release/src" "$repository/release/build-x"
printf 'source\n' >"$repository/release/src/main.cpp"
printf 'object\n' >"$repository/release/build-x/main.o"
copy_sources "$repository/release" "$work/release-copy" || fail "copy_sources of an unpacked release failed"
[[ -f $work/release-copy/src/main.cpp ]] || fail "the unpacked release's sources were not copied"
[[ ! -e $work/release-copy/build-x ]] || fail "the unpacked release's build folder was copied"

copy_sources "$work/no-such-folder" "$work/nothing" 2>/dev/null && fail "copying a missing folder reported success"

[[ $failures -eq 0 ]] || exit 1
printf '[copy-sources] passed: tracked files only, with their uncommitted edits\n'
