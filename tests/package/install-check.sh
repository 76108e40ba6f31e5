#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a temporary prefix and checks what a desktop needs of it.
#
#   install-check.sh CMAKE BUILD_DIR
set -euo pipefail

cmake_command="${1:?usage: install-check.sh CMAKE BUILD_DIR}"
build_dir="${2:?usage: install-check.sh CMAKE BUILD_DIR}"

fail() { printf '[install] FAIL: %s\n' "$*" >&2; exit 1; }

command -v desktop-file-validate >/dev/null ||
    fail "desktop-file-validate is not installed (scripts/install-dependencies.sh --tests installs it)"

prefix="$(mktemp -d "${TMPDIR:-/tmp}/pelk-install.XXXXXX")"
trap 'rm -rf "$prefix"' EXIT

"$cmake_command" --install "$build_dir" --prefix "$prefix" >/dev/null

readonly id=org.pelkcalculator.Pelk
desktop_file="$prefix/share/applications/$id.desktop"
icon_file="$prefix/share/icons/hicolor/scalable/apps/$id.svg"

[[ -x "$prefix/bin/pelk" ]] || fail "no executable bin/pelk in the prefix"
[[ -f "$desktop_file" ]] || fail "no share/applications/$id.desktop in the prefix"
desktop-file-validate "$desktop_file" || fail "desktop-file-validate refuses $id.desktop"

# The entry must start the installed program and name the installed icon.
value() { sed -n "s/^$1=//p" "$desktop_file" | head -n1; }
exec_line="$(value Exec)"
[[ "${exec_line%% *}" == pelk ]] || fail "Exec=$exec_line does not start pelk"
[[ "$(value Icon)" == "$id" ]] || fail "Icon=$(value Icon) is not $id"
[[ -f "$icon_file" ]] || fail "no icon share/icons/hicolor/scalable/apps/$id.svg in the prefix"
grep -q '<svg' "$icon_file" || fail "$id.svg holds no SVG image"
# Beside it, PNG icons of the sizes menus without an SVG loader look for.
for size in 48 64 128 256; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
    [[ $(file -b "$png" 2>/dev/null) == "PNG image data, $size x $size,"* ]] ||
        fail "no ${size}x${size} PNG icon share/icons/hicolor/${size}x${size}/apps/$id.png: $(file -b "$png" 2>&1)"
done

printf '[install] passed: bin/pelk, %s.desktop (valid) and its icons\n' "$id"
