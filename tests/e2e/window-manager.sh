#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Both windows under a real window manager (openbox) on a private X server: each opens with
# its frame, title bar included, centred on the screen.
#
#   window-manager.sh PATH/TO/pelk
set -euo pipefail

program="$(realpath "${1:?usage: window-manager.sh PATH/TO/pelk}")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=lib.sh
source "$here/lib.sh"

work="$(mktemp -d "${TMPDIR:-/tmp}/pelk-wm.XXXXXX")"
screenshot_dir="$(mktemp -d "${TMPDIR:-/tmp}/pelk-wm-screenshots.XXXXXX")"
wm_pid=""
cleanup()
{
    local status=$?
    [[ "$status" -eq 0 ]] || report_failure
    if [[ -n "$wm_pid" ]] && kill -0 "$wm_pid" 2>/dev/null; then
        kill "$wm_pid" 2>/dev/null || true
        wait "$wm_pid" 2>/dev/null || true
    fi
    stop_all
    rm -rf "$work"
    [[ "$status" -ne 0 ]] || rm -rf "$screenshot_dir"
}
trap cleanup EXIT

require_tools Xvfb openbox xdotool xprop xwininfo import
[[ -x "$program" ]] || fail "no program at $program"

readonly screen_width=1280 screen_height=1024

# Waits until the window manager has framed the window (it then sets _NET_FRAME_EXTENTS).
wait_for_frame()
{
    local id="$1" end=$((SECONDS + e2e_deadline))
    while [[ $SECONDS -lt $end ]]; do
        xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '= ' && return 0
        sleep 0.1
    done
    fail "the window manager put no frame round window $id within $e2e_deadline s"
}

# Prints the frame's left, top, width and height: the client's place on the screen and the
# frame's extents round it.
frame_geometry()
{
    local id="$1" x y width height left right top bottom
    x=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print $4}')
    y=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/ {print $4}')
    width=$(xwininfo -id "$id" | awk '/^ *Width:/ {print $2}')
    height=$(xwininfo -id "$id" | awk '/^ *Height:/ {print $2}')
    IFS=', ' read -r left right top bottom < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //')
    echo "$((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom)) $top"
}

# The frame must be centred once the window manager has framed the window; the program may
# need a moment to move it there.
expect_frame_centred()
{
    local id="$1" what="$2" left top width height title_bar margin_x margin_y
    wait_for_frame "$id"
    local end=$((SECONDS + e2e_deadline))
    while [[ $SECONDS -lt $end ]]; do
        read -r left top width height title_bar < <(frame_geometry "$id")
        margin_x=$((screen_width - width - 2 * left))
        margin_y=$((screen_height - height - 2 * top))
        ((margin_x >= -1 && margin_x <= 1 && margin_y >= -1 && margin_y <= 1)) && break
        sleep 0.1
    done
    shot "$what"
    ((title_bar > 0)) || fail "$what: the window manager drew no title bar"
    ((margin_x >= -1 && margin_x <= 1 && margin_y >= -1 && margin_y <= 1)) ||
        fail "$what: frame ${width}x${height} at $left,$top is not centred on the ${screen_width}x${screen_height} screen"
    log "$what: frame ${width}x${height} at $left,$top, centred"
}

make_private_folders "$work"
start_x_server "${screen_width}x${screen_height}x24" "$work"
# openbox's own configuration stays in the private folders.
HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
end=$((SECONDS + e2e_deadline))
while [[ $SECONDS -lt $end ]]; do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$wm_pid" 2>/dev/null || fail "openbox did not start: $(cat "$work/openbox.log")"
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || fail "openbox did not start within $e2e_deadline s"

start_program "$program" "$work"
worksheet=$(wait_for_window '^PELK\.EXE: ' 20)
expect_frame_centred "$worksheet" worksheet

# The results window is first shown, and framed, by the first Compute.
wait_for_focus "$worksheet"
click_at "$worksheet" 648 251
type_text 25
press Tab
type_text 20
click_at "$worksheet" 110 524
results=$(wait_for_window '^Results viewer: ')
expect_frame_centred "$results" results

kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=""
log "passed"
