#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One whole session of a person with the built program, on a private X server, driven only
# with real X input (pointer clicks at the controls' places, typed keys, Tab and Return).
#
#   session.sh PATH/TO/pelk [SCREENSHOT_FOLDER]
#
# A screenshot is taken after every step; on a failure (or with PELK_E2E_KEEP_SCREENSHOTS=1)
# they are kept in SCREENSHOT_FOLDER, or in a fresh temporary folder, named in the output.
set -euo pipefail

program="$(realpath "${1:?usage: session.sh PATH/TO/pelk [SCREENSHOT_FOLDER]}")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=lib.sh
source "$here/lib.sh"

work="$(mktemp -d "${TMPDIR:-/tmp}/pelk-e2e.XXXXXX")"
if [[ -n "${2:-}" ]]; then
    screenshot_dir="$2"
    rm -rf "$screenshot_dir"
    mkdir -p "$screenshot_dir"
else
    screenshot_dir="$(mktemp -d "${TMPDIR:-/tmp}/pelk-e2e-screenshots.XXXXXX")"
fi
cleanup()
{
    local status=$?
    [[ "$status" -eq 0 ]] || report_failure
    stop_all
    rm -rf "$work"
    if [[ "$status" -eq 0 && "${PELK_E2E_KEEP_SCREENSHOTS:-0}" == 0 ]]; then
        rm -rf "$screenshot_dir"
    elif [[ "$status" -eq 0 ]]; then
        log "screenshots kept in $screenshot_dir"
    fi
}
trap cleanup EXIT

require_tools Xvfb xdotool import cmp od
[[ -x "$program" ]] || fail "no program at $program"

readonly title='PELK.EXE: Scaled scores, confidence limits, and premorbid vs obtained scores on the PELK'
readonly worksheet_pattern='^PELK\.EXE: '
readonly results_pattern='^Results viewer: PELK\.EXE: '
readonly screen_width=1280 screen_height=1024
previous_data="$work/data/pelk/quorvale.txt"
saved_file="$work/saved reports/pelk session.txt"

# The worksheet's controls, in pixels from the top-left corner of its client area.
readonly notes_x=412 notes_y=122
readonly option1_x=176 option1_y=183      # Panel1 12,143 + Options 72,8 + RadioButton1 32,24
readonly option2_x=176 option2_y=207      # ... + RadioButton2 32,48
readonly raw_x=648 raw_y=251              # Panel1 + txtInput1 608,96, 56 x 24
readonly nart_x=648 nart_y=291            # Panel1 + txtInput2 608,136
readonly compute_x=110 compute_y=524 clear_x=300 clear_y=524
# The results window's buttons, from the top-left corner of the client area below the menu bar;
# the Exit buttons of both windows share their left edge.
readonly save_x=108 return_x=491 exit_x=683 results_buttons_y=506

expect_bytes()
{
    local file="$1" expected="$2" what="$3"
    [[ -f "$file" ]] || fail "$what: no file $file"
    if ! cmp -s "$file" <(printf '%s' "$expected"); then
        fail "$what: $file holds
$(od -c "$file")
but should hold
$(printf '%s' "$expected" | od -c)"
    fi
}

expect_no_file()
{
    [[ ! -e "$1" ]] || fail "$2: $1 exists"
}

expect_window_count()
{
    local pattern="$1" count="$2" what="$3" found
    found=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | wc -l || true)
    [[ "$found" -eq "$count" ]] || fail "$what: $found visible windows \"$pattern\", expected $count"
}

# Answers the message box that must open now (a warning, or the save dialog's own boxes)
# with the given key, and checks that it closes.
answer_box()
{
    local box_title="$1" key="$2" box
    box=$(wait_for_window "^$box_title\$")
    shot "box-$box_title"
    wait_for_focus "$box"
    press "$key"
    wait_window_gone "^$box_title\$"
}

clear_field()
{
    click_at "$1" "$2" "$3"
    press End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
}

replace_notes()
{
    click_at "$1" "$notes_x" "$notes_y"
    press ctrl+a BackSpace
}

results_client_top()
{
    local width height
    read -r width height < <(window_size "$1")
    echo $((height - 554))
}

click_results_button()
{
    local window="$1" x="$2"
    click_at "$window" "$x" $(($(results_client_top "$window") + results_buttons_y))
}

return_to_worksheet()
{
    local results worksheet
    results=$(wait_for_window "$results_pattern")
    click_results_button "$results" "$return_x"
    wait_window_gone "$results_pattern"
    worksheet=$(wait_for_window "$worksheet_pattern")
    shot "worksheet-again"
    echo "$worksheet"
}

# Clicks Compute and waits until the results window has replaced the worksheet.
compute_and_expect_results()
{
    local worksheet="$1"
    click_at "$worksheet" "$compute_x" "$compute_y"
    wait_for_window "$results_pattern" >/dev/null
    wait_window_gone "$worksheet_pattern"
    expect_window_count "$results_pattern" 1 "after Compute"
    shot "results"
}

# Holds a key down until it has repeated well past six characters: no warning while it is
# held, one at its release, and the field keeps six characters.
hold_key_past_the_limit()
{
    local key="$1" i
    xdotool keydown "$key"
    # The X server repeats after 660 ms, then 25 times a second.
    for ((i = 0; i < 15; ++i)); do
        sleep 0.1
        if [[ -n "$(visible_window '^Warning$')" ]]; then
            xdotool keyup "$key"
            fail "a warning opened while the key $key was still held"
        fi
    done
    shot held-key
    xdotool keyup "$key"
    answer_box Warning Return
    sleep 0.3
    expect_window_count '^Warning$' 0 "after the held key's warning"
}

# Types past six characters faster than the box can open, answers the one length box with
# Return and checks that the field kept its first six characters, all selected: Left puts the
# cursor before a selection's first character and Delete removes that character, so the field
# is left holding characters two to six. The keys that arrived while the box was due went to
# the box.
after_the_length_box_drop_first()
{
    answer_box Warning Return
    sleep 0.3
    expect_window_count '^Warning$' 0 "after the length box of fast typing"
    press Left Delete
}

mkdir -p "$work/saved reports"
make_private_folders "$work"
start_x_server "${screen_width}x${screen_height}x24" "$work"
start_program "$program" "$work"

log "start: the worksheet alone, centred, with the program's title"
worksheet=$(wait_for_window "$worksheet_pattern" 20)
shot start
[[ "$(xdotool getwindowname "$worksheet")" == "$title" ]] ||
    fail "worksheet title is \"$(xdotool getwindowname "$worksheet")\""
read -r width height < <(window_size "$worksheet")
read -r left top < <(window_position "$worksheet")
[[ "$width" -eq 792 && "$height" -eq 573 ]] || fail "worksheet is ${width}x${height}, not 792x573"
# Centred: equal margins left and right, top and bottom (one pixel of rounding allowed).
((left >= 0 && top >= 0)) || fail "worksheet at $left,$top is partly off the screen"
margin_x=$((screen_width - width - 2 * left))
margin_y=$((screen_height - height - 2 * top))
((margin_x >= -1 && margin_x <= 1 && margin_y >= -1 && margin_y <= 1)) ||
    fail "worksheet at $left,$top is not centred on the ${screen_width}x${screen_height} screen"
expect_window_count "$results_pattern" 0 "at start"
expect_no_file "$previous_data" "at start"

log "Compute with an empty raw score: warning box, closed with Return; no results window"
click_at "$worksheet" "$compute_x" "$compute_y"
answer_box Warning Return
expect_window_count "$results_pattern" 0 "after the empty raw score"
expect_window_count "$worksheet_pattern" 1 "after the empty raw score"
expect_no_file "$previous_data" "after the empty raw score"

log "Compute with a raw score out of range (50.5): refused"
click_at "$worksheet" "$raw_x" "$raw_y"
type_text 50.5
click_at "$worksheet" "$compute_x" "$compute_y"
answer_box Warning Return
expect_window_count "$results_pattern" 0 "after the raw score 50.5"
expect_no_file "$previous_data" "after the raw score 50.5"

log "first case: NART option, one line of notes, raw 25 and NART 20 (Tab between the fields)"
replace_notes "$worksheet"
type_text 'First case'
clear_field "$worksheet" "$raw_x" "$raw_y"
type_text 25
press Tab
type_text 20
compute_and_expect_results "$worksheet"
expect_bytes "$previous_data" '25 20       ' "previous-data file after the first case"
worksheet=$(return_to_worksheet)

log "second case: first option, two lines of notes, raw 012"
click_at "$worksheet" "$option1_x" "$option1_y"
replace_notes "$worksheet"
type_text 'Second case'
press Return
type_text 'seen again'
clear_field "$worksheet" "$raw_x" "$raw_y"
type_text 012
compute_and_expect_results "$worksheet"
# The hidden NART field's text is stored too.
expect_bytes "$previous_data" '012 20       ' "previous-data file after the second case"
worksheet=$(return_to_worksheet)

log "third case: NART option again, no notes, raw 30.1 and NART 000000 typed by holding 0 down: the \"Too many steps\" box"
click_at "$worksheet" "$option2_x" "$option2_y"
replace_notes "$worksheet"
clear_field "$worksheet" "$raw_x" "$raw_y"
type_text 30.1
clear_field "$worksheet" "$nart_x" "$nart_y"
hold_key_past_the_limit 0
click_at "$worksheet" "$compute_x" "$compute_y"
answer_box Warning Return
wait_for_window "$results_pattern" >/dev/null
wait_window_gone "$worksheet_pattern"
shot results
expect_bytes "$previous_data" '30.1 000000       ' "previous-data file after the third case"

log "Save Output through the save dialog to a path with blanks"
results=$(wait_for_window "$results_pattern")
click_results_button "$results" "$save_x"
dialog=$(wait_for_window '^Save As$')
wait_for_focus "$dialog"
shot save-dialog
# The file name field has the focus with the proposed name selected: typing replaces it.
type_text "$saved_file"
press Return
wait_window_gone '^Save As$'
end=$((SECONDS + e2e_deadline))
while [[ ! -f "$saved_file" && $SECONDS -lt $end ]]; do sleep 0.1; done
[[ -f "$saved_file" ]] || fail "Save Output wrote no file \"$saved_file\""
if ! cmp -s "$saved_file" "$here/expected/session-results.txt"; then
    diff <(cat -A "$here/expected/session-results.txt") <(cat -A "$saved_file") >&2 || true
    fail "the saved file differs from expected/session-results.txt (diff above: < expected, > saved)"
fi

log "Exit in the results window answered No (Return takes the default)"
click_results_button "$results" "$exit_x"
answer_box Confirm Return
expect_window_count "$results_pattern" 1 "after Exit answered No"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended on Exit answered No"

log "typing past six characters fast: next key 12 ms after a release, keys overlapping, next key 200 ms after"
worksheet=$(return_to_worksheet)
clear_field "$worksheet" "$raw_x" "$raw_y"
xdotool type --delay 12 12.34567
after_the_length_box_drop_first
clear_field "$worksheet" "$nart_x" "$nart_y"
type_text 23.456
xdotool keydown 7 keydown 8 keyup 7 keyup 8
after_the_length_box_drop_first
compute_and_expect_results "$worksheet"
expect_bytes "$previous_data" '2.345 3.456       ' "previous-data file after typing fast"
worksheet=$(return_to_worksheet)
clear_field "$worksheet" "$raw_x" "$raw_y"
xdotool type --delay 200 34.56789
after_the_length_box_drop_first
compute_and_expect_results "$worksheet"
expect_bytes "$previous_data" '4.567 3.456       ' "previous-data file after typing with pauses"

log "back on the worksheet, Clear Data deletes the previous-data file"
worksheet=$(return_to_worksheet)
click_at "$worksheet" "$clear_x" "$clear_y"
end=$((SECONDS + e2e_deadline))
while [[ -e "$previous_data" && $SECONDS -lt $end ]]; do sleep 0.1; done
expect_no_file "$previous_data" "after Clear Data"

log "Exit in the worksheet answered Yes ends the program"
click_at "$worksheet" "$exit_x" "$compute_y"
answer_box Confirm y
end=$((SECONDS + e2e_deadline))
while kill -0 "$program_pid" 2>/dev/null && [[ $SECONDS -lt $end ]]; do sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "the program still runs $e2e_deadline s after Exit answered Yes"
status=0
wait "$program_pid" || status=$?
program_pid=""
[[ "$status" -eq 0 ]] || fail "the program ended with status $status"
# Nothing is written on the way out.
expect_no_file "$previous_data" "after Exit"
expect_window_count 'PELK' 0 "after Exit"

log "passed"
