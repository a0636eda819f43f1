#!/usr/bin/env bash
# First web page: from opening the in-app web page (route "web") on a page of the stand-in to the
# helper's window embedded in the pane, and to the first finished load with its title, each run in
# a fresh process, so that every run starts the helper program orvane-web anew. The page is opened
# in a window laid out like the shell. Prints the medians; exits non-zero when the first load takes
# 1.5 s or more. Runs under Xvfb when there is no display.
#   RUNS=N (default 7)   VEXA_BUILD_DIR (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps" xvfb
runs=${RUNS:-7}
build=${VEXA_BUILD_DIR:-$root/build}
# shellcheck source=bench/common.sh
. "$root/bench/common.sh"
bench_under_xvfb "$@"

bench_build test_normal_web_screen orvane-web
program="$build/tests/frame_popups/test_normal_web_screen"
[ -x "$program" ] || { echo "web_bench: $program was not built (it needs certutil)" >&2; exit 1; }

export QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
# Chromium's sandbox cannot run as root.
if [ "$(id -u)" = 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/runs"
for _ in $(seq 1 "$runs"); do
    if ! "$program" - >"$work/line" 2>"$work/err"; then
        echo "web_bench: the web page did not load" >&2
        cat "$work/err" >&2
        exit 1
    fi
    sed -n 's/.*"embedded_ms": \([0-9-]*\), "loaded_ms": \([0-9]*\).*/\1 \2/p' "$work/line" >>"$work/runs"
done

embedded=$(cut -d' ' -f1 "$work/runs" | median)
loaded=$(cut -d' ' -f2 "$work/runs" | median)
worst=$(cut -d' ' -f2 "$work/runs" | sort -n | tail -n1)
echo "First web page, median of $runs runs on $(nproc) cores (load average $(cut -d' ' -f1 /proc/loadavg) at the end):"
printf '  %-44s %6d ms\n' "helper's window embedded in the pane" "$embedded" \
    "first load finished, title in the bar" "$loaded" "slowest first load" "$worst"
echo "Target: the first load under 1500 ms."
[ "$loaded" -lt 1500 ]
