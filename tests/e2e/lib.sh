# SPDX-License-Identifier: MIT
# Helpers for driving the built program on a private X server with real X input.
# Sourced by session.sh and screenshots.sh; expects bash with `set -euo pipefail`.

xvfb_pid=""
program_pid=""
screenshot_dir=""
# How long to wait for something that must happen (a window, the focus, a file): generous, so
# that a machine busy with other work is slow but never wrong; nothing is decided by a shorter
# wait.
readonly e2e_deadline="${PELK_TEST_DEADLINE:-120}"

log() { printf '[e2e] %s\n' "$*"; }

fail()
{
    printf '[e2e] FAIL: %s\n' "$*" >&2
    exit 1
}

# On a failing exit: a last screenshot, the folder of screenshots, and what the program printed.
report_failure()
{
    if [[ -n "$screenshot_dir" ]]; then
        [[ -n "${DISPLAY:-}" ]] && import -window root "$screenshot_dir/failure.png" 2>/dev/null
        printf '[e2e] Screenshots of the session are kept in %s\n' "$screenshot_dir" >&2
    fi
    if [[ -n "${program_log:-}" && -s "$program_log" ]]; then
        printf '[e2e] The program wrote:\n' >&2
        sed 's/^/    /' "$program_log" >&2
    fi
    return 0
}

require_tools()
{
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-dependencies.sh --tests installs it)"
    done
}

# Starts Xvfb on a display number it picks itself (-displayfd), so that parallel runs never
# collide, and exports DISPLAY.
start_x_server()
{
    local size="$1" work="$2"
    local display_file="$work/display"
    : >"$display_file"
    Xvfb -displayfd 3 -screen 0 "$size" -dpi 96 -nolisten tcp -noreset 3>"$display_file" \
        >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local end=$((SECONDS + e2e_deadline))
    while [[ ! -s "$display_file" && $SECONDS -lt $end ]]; do
        kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
        sleep 0.1
    done
    [[ -s "$display_file" ]] || fail "Xvfb did not report its display within $e2e_deadline s"
    export DISPLAY=":$(head -n1 "$display_file")"
    log "X server on $DISPLAY"
}

# Starts the program with a private home and data folder, in a working folder of its own.
start_program()
{
    local program="$1" work="$2"
    program_log="$work/program.log"
    (
        cd "$work/home"
        exec env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_STYLE_OVERRIDE \
            HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
            XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime" \
            LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=1 \
            ${PELK_SCALE_FACTOR:+QT_SCALE_FACTOR=$PELK_SCALE_FACTOR} \
            "$program"
    ) >"$program_log" 2>&1 &
    program_pid=$!
}

make_private_folders()
{
    local work="$1"
    mkdir -p "$work/home" "$work/data" "$work/config" "$work/cache" "$work/runtime"
    chmod 700 "$work/runtime"
}

stop_all()
{
    if [[ -n "$program_pid" ]] && kill -0 "$program_pid" 2>/dev/null; then
        kill "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
    fi
    if [[ -n "$xvfb_pid" ]] && kill -0 "$xvfb_pid" 2>/dev/null; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
}

# Prints the id of the first visible window whose title matches the pattern, or nothing.
visible_window()
{
    xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true
}

# The deadline for a wait: the one given, but never less than the common deadline.
deadline_of()
{
    local given="${1:-0}"
    echo $((given > e2e_deadline ? given : e2e_deadline))
}

wait_for_window()
{
    local pattern="$1" timeout id=""
    timeout=$(deadline_of "${2:-}")
    local end=$((SECONDS + timeout))
    while [[ $SECONDS -lt $end ]]; do
        id=$(visible_window "$pattern")
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        kill -0 "$program_pid" 2>/dev/null || fail "the program ended while a window \"$pattern\" was awaited"
        sleep 0.1
    done
    fail "no window \"$pattern\" appeared within $timeout s"
}

wait_window_gone()
{
    local pattern="$1" timeout
    timeout=$(deadline_of "${2:-}")
    local end=$((SECONDS + timeout))
    while [[ $SECONDS -lt $end ]]; do
        [[ -z "$(visible_window "$pattern")" ]] && return 0
        sleep 0.1
    done
    fail "the window \"$pattern\" was still shown after $timeout s"
}

# A key typed right after a window maps could reach the window below it; wait until the
# new window holds the X input focus.
wait_for_focus()
{
    local id="$1" end=$((SECONDS + e2e_deadline))
    while [[ $SECONDS -lt $end ]]; do
        [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$id" ]] && return 0
        sleep 0.1
    done
    fail "window $id did not receive the keyboard focus within $e2e_deadline s"
}

window_size()
{
    local WIDTH HEIGHT X Y SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$WIDTH $HEIGHT"
}

window_position()
{
    local WIDTH HEIGHT X Y SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y"
}

# Clicks at a point given in the layout's pixels relative to the window's top-left corner.
click_at()
{
    local window="$1" x="$2" y="$3" scale="${PELK_SCALE_FACTOR:-1}"
    xdotool mousemove --window "$window" $((x * scale)) $((y * scale)) click 1
}

type_text() { xdotool type --delay 15 -- "$1"; }

press() { xdotool key --delay 30 "$@"; }

shot()
{
    [[ -n "$screenshot_dir" ]] || return 0
    local count
    count=$(find "$screenshot_dir" -maxdepth 1 -name '*.png' | wc -l)
    import -window root "$screenshot_dir/$(printf '%02d' $((count + 1)))-$1.png" 2>/dev/null || true
}
