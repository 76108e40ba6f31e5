#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The upstream release tarball, made from a release tag: the tagged tree without debian/ (a
# distribution's packaging travels beside the tarball, in the source package's own
# debian.tar), under the folder pelk-VERSION/, written as pelk_VERSION.orig.tar.xz, the name
# dpkg-source looks for beside the unpacked sources. The same tag gives the same bytes: git
# archive stamps every file with the tagged commit's time.
#
#   scripts/make-orig-tarball.sh [TAG [OUTPUT_FOLDER]]
#
# TAG defaults to v<version> of CMakeLists.txt's project() line, OUTPUT_FOLDER to the folder
# above the repository. Run it in the repository.
set -euo pipefail

die() { printf 'make-orig-tarball: %s\n' "$*" >&2; exit 1; }

top="$(git rev-parse --show-toplevel 2>/dev/null)" || die "not inside a git repository"
cd "$top"
project_version() { sed -n 's/^project(pelk VERSION \([0-9][0-9.]*\)[ )].*/\1/p'; }

tag="${1:-v$(project_version <CMakeLists.txt)}"
output_folder="${2:-..}"
git rev-parse -q --verify "refs/tags/$tag" >/dev/null || die "no tag $tag (git tag -a $tag)"
version="$(git show "$tag:CMakeLists.txt" | project_version)"
[[ -n $version ]] || die "the tag $tag has no project() version in CMakeLists.txt"
[[ $tag == "v$version" ]] || die "the tag $tag holds version $version; tags are named v<version>"
[[ -d $output_folder ]] || die "no folder $output_folder"

output="$output_folder/pelk_$version.orig.tar.xz"
trap 'rm -f "$output.part"' EXIT
git archive --format=tar --prefix="pelk-$version/" "$tag" -- . ':(exclude)debian' | xz -9 -T1 -c >"$output.part"
mv "$output.part" "$output"
printf '%s\n' "$output"
