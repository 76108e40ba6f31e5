#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Takes the README's screenshots of both windows on a private X server (not a test).
#
#   screenshots.sh PATH/TO/pelk OUTPUT_FOLDER [SCALE [THEME]]
#
# SCALE 1 (the default) gives 96 dpi; SCALE 2 runs the program with QT_SCALE_FACTOR=2 (192 dpi)
# for checking by eye that nothing is cut off or overlaps at high density.
# THEME "dark" runs it with the Fusion style and a dark palette (qt6ct's "darker" colour
# scheme, package qt6ct), for checking by eye that every text stays readable.
set -euo pipefail

program="$(realpath "${1:?usage: screenshots.sh PATH/TO/pelk OUTPUT_FOLDER [SCALE [THEME]]}")"
output="${2:?usage: screenshots.sh PATH/TO/pelk OUTPUT_FOLDER [SCALE [THEME]]}"
scale="${3:-1}"
theme="${4:-default}"
[[ "$scale" =~ ^[12]$ ]] || { echo "SCALE must be 1 or 2" >&2; exit 2; }
[[ "$theme" =~ ^(default|dark)$ ]] || { echo "THEME must be default or dark" >&2; exit 2; }
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=lib.sh
source "$here/lib.sh"

work="$(mktemp -d "${TMPDIR:-/tmp}/pelk-screenshots.XXXXXX")"
trap 'status=$?; [[ $status -eq 0 ]] || report_failure; stop_all; rm -rf "$work"' EXIT
require_tools Xvfb xdotool import
mkdir -p "$output"
[[ "$scale" == 1 ]] || export PELK_SCALE_FACTOR="$scale"

make_private_folders "$work"
if [[ "$theme" == dark ]]; then
    scheme=/usr/share/qt6ct/colors/darker.conf
    [[ -f "$scheme" ]] || fail "no $scheme (package qt6ct)"
    mkdir -p "$work/config/qt6ct"
    printf '[Appearance]\ncolor_scheme_path=%s\ncustom_palette=true\nstyle=Fusion\n' "$scheme" \
        >"$work/config/qt6ct/qt6ct.conf"
    export QT_QPA_PLATFORMTHEME=qt6ct
fi
start_x_server "$((1280 * scale))x$((1024 * scale))x24" "$work"
start_program "$program" "$work"

worksheet=$(wait_for_window '^PELK\.EXE: ' 20)
click_at "$worksheet" 412 122
type_text 'Seen at the memory clinic, second visit'
click_at "$worksheet" 648 251
type_text 25
press Tab
type_text 20
sleep 0.5
import -window "$worksheet" "$output/worksheet.png"

click_at "$worksheet" 110 524
results=$(wait_for_window '^Results viewer: ')
sleep 0.5
import -window "$results" "$output/results.png"
log "screenshots in $output"
