#!/usr/bin/env bash
# Use benchmark: the client's resident memory while a new user tries it, against the stand-in,
# driven through its window with xdotool at the design size (1138 x 761): the first screen's
# pop-ups closed, 20 detail pages opened from the home feed and closed again, the home feed
# scrolled through 10 pages (category after category, as each one's list ends), then the
# community and the mine tabs opened. Beside it
# the floor of the start-up benchmark: a bare Qt window with one HTTPS request, one SQLite file
# and a line of bold text. Prints the memory at each step, its ratio to the floor, the growth
# between the 10th and the 20th detail page, and the threads at the end. Runs under Xvfb when
# there is no display.
#   RUNS=N (default 1: medians of N runs)   VEXA_BUILD_DIR (default: build)
#   BENCH_NO_BUILD=1: measure the build folder as it is
#   SMAPS_DIR=dir: keep the memory maps of the floor and of the client at each step
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps" xvfb time
command -v xdotool >/dev/null || { echo "use_bench: xdotool is needed" >&2; exit 1; }
runs=${RUNS:-1}
build=${VEXA_BUILD_DIR:-$root/build}
# shellcheck source=bench/common.sh
. "$root/bench/common.sh"
bench_under_xvfb "$@"

[ -n "${BENCH_NO_BUILD:-}" ] || bench_build standin_server vexa_app
floor="$build/bench/bare_window_floor"
mkdir -p "$(dirname "$floor")"
if [ ! -x "$floor" ] || [ "$root/bench/startup/bare_window.cpp" -nt "$floor" ]; then
    # shellcheck disable=SC2046
    g++ -std=c++20 -O2 -fPIC -DWITH_FIRST_SCREEN_NEEDS "$root/bench/startup/bare_window.cpp" \
        -o "$floor" $(pkg-config --cflags --libs Qt6Widgets Qt6Network sqlite3)
fi

work=$(mktemp -d)
server_pid=""
client_pid=""
cleanup() {
    for pid in $client_pid $server_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

"$build/server/standin_server" --ca-out "$work/ca.pem" --log "$work/requests.log" \
    >"$work/addresses.json" 2>/dev/null &
server_pid=$!
for _ in $(seq 1 100); do
    [ -s "$work/addresses.json" ] && break
    sleep 0.1
done
lines=$(sed -n 's/.*"lines":\[\([^]]*\)\].*/\1/p' "$work/addresses.json" | tr -d '"')
backup=$(sed -n 's/.*"backup_list":"\([^"]*\)".*/\1/p' "$work/addresses.json")
[ -n "$lines" ] || { echo "use_bench: the stand-in did not start" >&2; exit 1; }

rss() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
threads() { find "/proc/$1/task" -mindepth 1 -maxdepth 1 | wc -l; }
requests() { grep -c "\"path\":\"$1\"" "$work/requests.log" || true; }
# Waits up to $2 seconds for the stand-in to have served more than $1 requests of $3.
wait_requests() {
    local before=$1 seconds=$2 path=$3
    for _ in $(seq 1 $((seconds * 10))); do
        [ "$(requests "$path")" -gt "$before" ] && return 0
        sleep 0.1
    done
    return 1
}
# Waits for the first frame of a program started with its standard error in $1 (which the
# program's shell may not have made yet).
wait_frame() {
    for _ in $(seq 1 3000); do
        grep -qs '^first-frame ' "$1" && return 0
        sleep 0.01
    done
    return 1
}

# The floor: its memory two seconds after its first frame.
measure_floor() {
    local err="$work/floor.err"
    ORVANE_CA_FILE="$work/ca.pem" ORVANE_DEBUG_FIRST_FRAME=1 BARE_HTTPS_URL="${lines%%,*}" \
        BARE_SQLITE_FILE="$work/floor-$RANDOM.db" "$floor" 2>"$err" &
    local pid=$!
    wait_frame "$err" || { echo "use_bench: the floor painted no frame" >&2; exit 1; }
    sleep 2
    rss "$pid"
    keep_smaps floor "$pid"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

# SMAPS_DIR=dir keeps the client's memory map at each step (and the floor's), for
# bench/smaps_summary.sh.
keep_smaps() {
    [ -n "${SMAPS_DIR:-}" ] || return 0
    mkdir -p "$SMAPS_DIR"
    cp "/proc/${2:-$client_pid}/smaps" "$SMAPS_DIR/$1-$run.smaps" 2>/dev/null || true
}

# One scripted use of the client; prints "<RSS KiB at +2 s> <after the 10th detail page>
# <after the 20th> <after the feed's 10 pages> <after the tabs> <threads at the end>
# <detail pages opened> <feed pages asked>".
measure_use() {
    local home="$work/home-$RANDOM" err="$work/client.err"
    mkdir -p "$home"
    HOME="$home" ORVANE_LINES="$lines" ORVANE_BACKUP_LIST_URL="$backup" \
        ORVANE_CA_FILE="$work/ca.pem" ORVANE_DEBUG_FIRST_FRAME=1 \
        "$build/src/app/orvane" 2>"$err" &
    client_pid=$!
    wait_frame "$err" || { echo "use_bench: the client painted no frame" >&2; exit 1; }
    local window=""
    for _ in $(seq 1 100); do
        window=$(xdotool search --pid "$client_pid" --onlyvisible 2>/dev/null | head -n1) || true
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "use_bench: no window" >&2; exit 1; }
    click() {
        xdotool mousemove --window "$window" "$1" "$2" click 1 2>/dev/null
        sleep "${3:-1}"
    }
    sleep 2
    local at2
    at2=$(rss "$client_pid")
    keep_smaps at2
    # The first screen's pop-ups: two adverts closed by their button, then the notice.
    sleep 2
    click 568 600 1.5
    click 568 600 1.5
    click 568 560 1.5

    # Detail pages from the first rows of the home feed, each closed by its back button.
    local rows=(338 478 618) opened=0 at10="" at20="" before
    for i in $(seq 1 20); do
        before=$(requests /api/contents/list_comments_v1)
        click 277 "${rows[$(((i - 1) % 3))]}" 0.2
        if wait_requests "$before" 10 /api/contents/list_comments_v1; then
            opened=$((opened + 1))
        fi
        sleep 1.5
        click 111 26 1.5
        if [ "$i" = 10 ]; then
            at10=$(rss "$client_pid")
            keep_smaps detail10
        fi
        if [ "$i" = 20 ]; then
            at20=$(rss "$client_pid")
            keep_smaps detail20
        fi
    done

    # The home feed, wheel by wheel, through 10 pages: at the end of one category's list (no
    # page asked for three seconds of wheeling) on to the next category.
    local categories=(227 275 323 371 433) next=0 listed pages=0 idle=0 last
    listed=$(requests /api/contents/list_contents)
    xdotool mousemove --window "$window" 450 500 2>/dev/null
    for _ in $(seq 1 2400); do
        xdotool click 5 2>/dev/null
        sleep 0.05
        last=$pages
        pages=$(($(requests /api/contents/list_contents) - listed))
        [ "$pages" -ge 10 ] && break
        if [ "$pages" = "$last" ]; then
            idle=$((idle + 1))
        else
            idle=0
        fi
        if [ "$idle" -ge 60 ] && [ "$next" -lt "${#categories[@]}" ]; then
            click "${categories[$next]}" 62 1
            next=$((next + 1))
            idle=0
            xdotool mousemove --window "$window" 450 500 2>/dev/null
        fi
    done
    sleep 3
    local feed
    feed=$(rss "$client_pid")
    keep_smaps feed

    # The community tab, then the mine tab.
    click 48 308 4
    click 48 479 4
    local tabs threads_end
    tabs=$(rss "$client_pid")
    threads_end=$(threads "$client_pid")
    keep_smaps end
    kill "$client_pid"
    wait "$client_pid" 2>/dev/null || true
    client_pid=""
    rm -rf "$home"
    echo "$at2 $at10 $at20 $feed $tabs $threads_end $opened ${pages:-0}"
}

: >"$work/floor.runs"
: >"$work/use.runs"
for run in $(seq 1 "$runs"); do
    measure_floor >>"$work/floor.runs"
    measure_use >>"$work/use.runs"
done

f=$(median <"$work/floor.runs")
fields=()
for field in 1 2 3 4 5 6 7 8; do
    fields+=("$(cut -d' ' -f"$field" "$work/use.runs" | median)")
done
awk -v runs="$runs" -v load="$(cut -d' ' -f1 /proc/loadavg)" -v f="$f" \
    -v a2="${fields[0]}" -v a10="${fields[1]}" -v a20="${fields[2]}" -v feed="${fields[3]}" \
    -v tabs="${fields[4]}" -v thr="${fields[5]}" -v opened="${fields[6]}" -v pages="${fields[7]}" '
function row(name, kib) { printf "%-34s %10.1f %14.2f\n", name, kib / 1024, kib / f }
BEGIN {
    printf "Use, median of %d run(s) (load average %s at the end):\n", runs, load
    printf "%-34s %10s %14s\n", "", "RSS (MiB)", "to the floor"
    row("floor (+2 s)", f)
    row("client at +2 s", a2)
    row("after 10 detail pages", a10)
    row("after 20 detail pages", a20)
    row("after the feed'"'"'s 10 pages", feed)
    row("after the community and mine tabs", tabs)
    printf "Growth from the 10th to the 20th detail page: %.1f MiB (target at most 1)\n", (a20 - a10) / 1024
    printf "Detail pages opened: %d of 20; feed pages asked: %d; threads at the end: %d\n", opened, pages, thr
    print "Target: at most 1.4x the floor after the scripted use."
}'
