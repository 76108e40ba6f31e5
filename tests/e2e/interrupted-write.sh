#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program ended by SIGTERM in the middle of writing its data file (a preloaded library
# sends the signal when the temporary file is synced): the temporary file is gone, the old
# data file is as it was, and the program ended by that signal.
#
#   interrupted-write.sh PATH/TO/pelk PATH/TO/raise_at_fsync.so
set -euo pipefail

program="$(realpath "${1:?usage: interrupted-write.sh PATH/TO/pelk PATH/TO/raise_at_fsync.so}")"
library="$(realpath "${2:?usage: interrupted-write.sh PATH/TO/pelk PATH/TO/raise_at_fsync.so}")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=lib.sh
source "$here/lib.sh"

work="$(mktemp -d "${TMPDIR:-/tmp}/pelk-e2e.XXXXXX")"
cleanup()
{
    local status=$?
    [[ "$status" -eq 0 ]] || report_failure
    stop_all
    rm -rf "$work"
}
trap cleanup EXIT

require_tools Xvfb xdotool
readonly worksheet_pattern='^PELK\.EXE: '
readonly compute_x=110 compute_y=524

make_private_folders "$work"
mkdir -p "$work/data/pelk"
chmod 700 "$work/data/pelk"
printf '30 10        ' >"$work/data/pelk/quorvale.txt"
chmod 600 "$work/data/pelk/quorvale.txt"
# The program through a script that preloads the library: the X server and the tools
# run without it.
cat >"$work/preloaded" <<SCRIPT
#!/bin/sh
LD_PRELOAD="$library" PELK_TEST_SIGNAL_AT_FSYNC=15 exec "$program" "\$@"
SCRIPT
chmod +x "$work/preloaded"

start_x_server 1280x1024x24 "$work"
start_program "$work/preloaded" "$work"
worksheet=$(wait_for_window "$worksheet_pattern")
log "Compute with 25 and 20: the data file is written, and SIGTERM comes in the middle"
type_text 25
press Tab
type_text 20
click_at "$worksheet" "$compute_x" "$compute_y"

end=$((SECONDS + e2e_deadline))
while kill -0 "$program_pid" 2>/dev/null && ((SECONDS < end)); do
    sleep 0.1
done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end within $e2e_deadline s of the signal"
status=0
wait "$program_pid" || status=$?
program_pid=""
[[ "$status" -eq $((128 + 15)) ]] || fail "the program ended with status $status, not by SIGTERM"

left="$(ls -A "$work/data/pelk" | tr '\n' ' ')"
[[ "$left" == "quorvale.txt " ]] || fail "the data folder holds: $left"
[[ "$(cat "$work/data/pelk/quorvale.txt")" == '30 10        ' ]] ||
    fail "the data file changed: $(cat "$work/data/pelk/quorvale.txt")"
log "the temporary file is gone and the data file is as it was"
