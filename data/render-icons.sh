#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The PNG icons beside the SVG, for menus and docks that cannot draw an SVG: the SVG drawn at
# each size of data/icons/ by rsvg-convert (Debian package librsvg2-bin). Run after changing
# the SVG; with --check, says whether the committed PNGs still show the SVG as it is.
#
#   data/render-icons.sh [--check]
set -euo pipefail
cd "$(dirname "$0")"
readonly id=org.pelkcalculator.Pelk sizes=(48 64 128 256)
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is not installed (librsvg2-bin)" >&2; exit 2; }

if [[ ${1:-} != --check ]]; then
    for size in "${sizes[@]}"; do
        mkdir -p "icons/${size}x${size}"
        rsvg-convert -w "$size" -h "$size" "$id.svg" -o "icons/${size}x${size}/$id.png"
    done
    exit 0
fi

command -v compare >/dev/null || { echo "compare is not installed (imagemagick)" >&2; exit 2; }
work="$(mktemp -d "${TMPDIR:-/tmp}/pelk-icons.XXXXXX")"
trap 'rm -rf "$work"' EXIT
stale=0
for size in "${sizes[@]}"; do
    committed="icons/${size}x${size}/$id.png"
    rsvg-convert -w "$size" -h "$size" "$id.svg" -o "$work/$size.png"
    [[ $(identify -format '%w %h' "$committed" 2>/dev/null) == "$size $size" ]] ||
        { echo "$committed is not a ${size}x${size} image" >&2; stale=1; continue; }
    # Pixels that differ by more than a renderer's rounding; a changed drawing moves hundreds.
    differing="$(compare -metric AE -fuzz 3% "$committed" "$work/$size.png" null: 2>&1 || true)"
    [[ $differing =~ ^[0-9]+$ && $differing -le $((size / 8)) ]] ||
        { echo "$committed is not the SVG drawn at ${size}x${size} ($differing pixels differ): run data/render-icons.sh" >&2; stale=1; }
done
exit "$stale"
