#!/usr/bin/env bash
# Takes the README's screenshots of both windows on a private X server (not a test).
#
#   screenshots.sh PATH/TO/pelk OUTPUT_FOLDER [SCALE]
#
# SCALE 1 (the default) gives 96 dpi; SCALE 2 runs the program with QT_SCALE_FACTOR=2 (192 dpi)
# for checking by eye that nothing is cut off or overlaps at high density.
set -euo pipefail

program="$(realpath "${1:?usage: screenshots.sh PATH/TO/pelk OUTPUT_FOLDER [SCALE]}")"
output="${2:?usage: screenshots.sh PATH/TO/pelk OUTPUT_FOLDER [SCALE]}"
scale="${3:-1}"
[[ "$scale" =~ ^[12]$ ]] || { echo "SCALE must be 1 or 2" >&2; exit 2; }
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=lib.sh
source "$here/lib.sh"

work="$(mktemp -d "${TMPDIR:-/tmp}/pelk-screenshots.XXXXXX")"
trap 'status=$?; [[ $status -eq 0 ]] || report_failure; stop_all; rm -rf "$work"' EXIT
require_tools Xvfb xdotool import
mkdir -p "$output"
[[ "$scale" == 1 ]] || export PELK_SCALE_FACTOR="$scale"

make_private_folders "$work"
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
