#!/usr/bin/env bash
# Frame benchmarks: the picture pipeline against the stand-in (interface-thread lateness while a
# grid of covers loads, downloads in flight, throughput by worker count) and a feed of painted
# cards (first paint, repaint while scrolling, memory), large replies while a feed scrolls, and a
# 300-card feed paged from the stand-in by its scroll bar (pages reached, duplicate page requests,
# the longest interface-thread event), and long and deeply nested HTML bodies opened in the body
# view (build time, longest interface-thread event, full layouts, memory). Offscreen; prints the figures and exits
# non-zero when a target is missed.
#   VEXA_BUILD_DIR (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEXA_BUILD_DIR:-$root/build}
# shellcheck source=bench/common.sh
. "$root/bench/common.sh"

bench_build bench_image_pipeline bench_card_feed bench_reply_scroll bench_paged_feed bench_html_body

export QT_QPA_PLATFORM=offscreen
export QT_LOGGING_RULES="qt.qpa.*=false"
status=0
"$build/bench/frame/bench_image_pipeline" 2>/dev/null || status=$?
echo
"$build/bench/frame/bench_card_feed" 2>/dev/null || status=$?
echo
"$build/bench/frame/bench_reply_scroll" 2>/dev/null || status=$?
echo
"$build/bench/frame/bench_paged_feed" 2>/dev/null || status=$?
echo
"$build/bench/frame/bench_html_body" 2>/dev/null || status=$?
exit "$status"
