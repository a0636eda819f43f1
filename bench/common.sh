# shellcheck shell=bash
# Shared by the benchmark scripts; sourced once `root` (the project) and `build` are set.

# Runs the calling script again under Xvfb when there is no display.
bench_under_xvfb() {
    if [ -z "${DISPLAY:-}" ] && [ -z "${ORVANE_BENCH_UNDER_XVFB:-}" ]; then
        export ORVANE_BENCH_UNDER_XVFB=1
        exec xvfb-run -a -s "-screen 0 1400x900x24" "$0" "$@"
    fi
}

# Configures the build folder as the benchmarks measure it and builds the given targets, with
# BENCH_JOBS jobs at most (default: one a processor).
bench_build() {
    # shellcheck disable=SC2154 # set by the script that sources this file
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" --parallel "${BENCH_JOBS:-$(nproc)}" --target "$@" >/dev/null
}

# The median of the numbers on standard input, one a line.
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
