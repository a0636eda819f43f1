#!/usr/bin/env bash
# Start-up benchmark: process start to the first painted frame, the resident memory two seconds
# after that frame and ten seconds after it (the shell is up with its pop-ups by then), for the
# client (against the stand-in, from a fresh home each run) and for a bare Qt window of the same
# size that this script builds: a list of 100 rows of Chinese text in the client's CJK face.
# Beside them it measures the floor: the same bare window that also makes one HTTPS request to the
# stand-in, writes one SQLite file and shows a line of bold text, the least of what the client's
# first screen needs (its ratio to the bare window is the most that any client can get down to).
# It measures the client a second time with an image cache of 300 MB in its home, as a user who has
# browsed a while has (the file in the page cache: a start after a reboot reads more). It also lists what of the player's and the web page's libraries (libmpv, FFmpeg, an OpenGL driver,
# Qt WebEngine) the client has mapped two seconds after its first frame: the start path should
# load none of them. Runs under Xvfb when there is no display.
#   RUNS=N (default 7)   VEXA_BUILD_DIR (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps" xvfb time sqlite3
runs=${RUNS:-7}
build=${VEXA_BUILD_DIR:-$root/build}
# shellcheck source=bench/common.sh
. "$root/bench/common.sh"
bench_under_xvfb "$@"

bench_build standin_server vexa_app
bare="$build/bench/bare_window"
mkdir -p "$(dirname "$bare")"
if [ ! -x "$bare" ] || [ "$root/bench/startup/bare_window.cpp" -nt "$bare" ]; then
    # shellcheck disable=SC2046
    g++ -std=c++20 -O2 -fPIC "$root/bench/startup/bare_window.cpp" -o "$bare" \
        $(pkg-config --cflags --libs Qt6Widgets)
fi
floor="$build/bench/bare_window_floor"
if [ ! -x "$floor" ] || [ "$root/bench/startup/bare_window.cpp" -nt "$floor" ]; then
    # shellcheck disable=SC2046
    g++ -std=c++20 -O2 -fPIC -DWITH_FIRST_SCREEN_NEEDS "$root/bench/startup/bare_window.cpp" \
        -o "$floor" $(pkg-config --cflags --libs Qt6Widgets Qt6Network sqlite3)
fi

work=$(mktemp -d)
server_pid=""
cleanup() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

"$build/server/standin_server" --ca-out "$work/ca.pem" >"$work/addresses.json" 2>/dev/null &
server_pid=$!
for _ in $(seq 1 100); do
    [ -s "$work/addresses.json" ] && break
    sleep 0.1
done
lines=$(sed -n 's/.*"lines":\[\([^]]*\)\].*/\1/p' "$work/addresses.json" | tr -d '"')
[ -n "$lines" ] || { echo "startup_bench: the stand-in did not start" >&2; exit 1; }

# An image cache box of 5,000 pictures of 60 KB, in the layout the client keeps.
cached="$work/cached-home/Documents"
mkdir -p "$cached"
sqlite3 "$cached/vexabox_ImageCache.sqlite" >/dev/null <<'SQL'
PRAGMA journal_mode=WAL;
CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value BLOB NOT NULL);
PRAGMA application_id = 1330796107;
PRAGMA user_version = 1;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 4999)
INSERT INTO kv SELECT printf('picture-%05d', i), 5, randomblob(60000) FROM n;
PRAGMA wal_checkpoint(TRUNCATE);
SQL
chmod 600 "$cached/vexabox_ImageCache.sqlite"

# One run: prints "<ms to first frame> <RSS KiB 2 s later> <RSS KiB 10 s later> <peak RSS KiB>
# <threads 2 s later>".
measure() {
    local name=$1
    shift
    local home="$work/home-$name-$RANDOM"
    mkdir -p "$home"
    if [ "$name" = cached ]; then
        cp -r "$cached" "$home/"
    fi
    local err="$work/$name.err" timing="$work/$name.time"
    : >"$err"
    local start
    start=$(date +%s%3N)
    HOME="$home" ORVANE_LINES="$lines" ORVANE_CA_FILE="$work/ca.pem" ORVANE_DEBUG_FIRST_FRAME=1 \
        /usr/bin/time -f "%M" -o "$timing" "$@" 2>"$err" &
    local timer=$!
    local frame=""
    for _ in $(seq 1 3000); do
        frame=$(sed -n 's/^first-frame \([0-9]*\)$/\1/p' "$err" | head -n1)
        [ -n "$frame" ] && break
        sleep 0.01
    done
    local pid
    pid=$(pgrep -P "$timer" | head -n1)
    if [ -z "$frame" ] || [ -z "$pid" ]; then
        echo "startup_bench: $name painted no frame" >&2
        cat "$err" >&2
        kill "$timer" 2>/dev/null || true
        return 1
    fi
    sleep 2
    local rss2 rss10 threads
    rss2=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
    threads=$(find "/proc/$pid/task" -mindepth 1 -maxdepth 1 | wc -l)
    # SMAPS_DIR=dir keeps the memory map of each run at +2 s, for a look by mapping.
    if [ -n "${SMAPS_DIR:-}" ]; then
        mkdir -p "$SMAPS_DIR"
        cp "/proc/$pid/smaps" "$SMAPS_DIR/$name-$RANDOM.smaps" 2>/dev/null || true
    fi
    # The libraries that only the player or the web page need, as mapped now.
    grep -oE '[^/ ]*(libmpv|libav[a-z]*|libsw[a-z]*|libpostproc|libGLX_mesa|libEGL_mesa|_dri|libLLVM|libQt6WebEngine[A-Za-z]*)[^/ ]*$' \
        "/proc/$pid/maps" | sort -u >>"$work/$name.maps" || true
    sleep 8
    rss10=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
    kill "$pid"
    wait "$timer" 2>/dev/null || true
    if [ "$name" = cached ] &&
        [ "$(stat -c %s "$home/Documents/vexabox_ImageCache.sqlite")" -lt 100000000 ]; then
        echo "startup_bench: the client did not keep the image cache it found" >&2
    fi
    rm -rf "$home"
    echo "$((frame - start)) $rss2 $rss10 $(tail -n1 "$timing") $threads"
}

: >"$work/client.runs"
: >"$work/bare.runs"
: >"$work/floor.runs"
: >"$work/cached.runs"
: >"$work/client.maps"
for i in $(seq 1 "$runs"); do
    measure client "$build/src/app/orvane" >>"$work/client.runs"
    measure bare "$bare" >>"$work/bare.runs"
    measure floor env BARE_HTTPS_URL="${lines%%,*}" BARE_SQLITE_FILE="$work/floor-$i.db" \
        "$floor" >>"$work/floor.runs"
    measure cached "$build/src/app/orvane" >>"$work/cached.runs"
done

report() {
    local file=$1 field
    for field in 1 2 3 4 5; do
        printf '%s ' "$(cut -d' ' -f"$field" "$file" | median)"
    done
    echo
}
read -r c_ms c_rss c_rss10 c_peak c_thr <<<"$(report "$work/client.runs")"
read -r b_ms b_rss b_rss10 b_peak b_thr <<<"$(report "$work/bare.runs")"
read -r f_ms f_rss f_rss10 f_peak f_thr <<<"$(report "$work/floor.runs")"
read -r k_ms k_rss k_rss10 k_peak k_thr <<<"$(report "$work/cached.runs")"

awk -v runs="$runs" -v cores="$(nproc)" -v load="$(cut -d' ' -f1 /proc/loadavg)" \
    -v cm="$c_ms" -v cr="$c_rss" -v cr10="$c_rss10" -v cp="$c_peak" \
    -v bm="$b_ms" -v br="$b_rss" -v br10="$b_rss10" -v bp="$b_peak" \
    -v fm="$f_ms" -v fr="$f_rss" -v fr10="$f_rss10" -v fp="$f_peak" \
    -v km="$k_ms" -v kr="$k_rss" -v kr10="$k_rss10" -v kp="$k_peak" \
    -v ct="$c_thr" -v bt="$b_thr" -v ft="$f_thr" -v kt="$k_thr" 'BEGIN {
    printf "Start-up, median of %d runs on %d cores (load average %s at the end):\n", runs, cores, load
    printf "%-13s %17s %18s %19s %15s %16s\n", "", "first frame (ms)", "RSS at +2 s (MiB)", "RSS at +10 s (MiB)", "peak RSS (MiB)", "threads at +2 s"
    printf "%-13s %17d %18.1f %19.1f %15.1f %16d\n", "client", cm, cr / 1024, cr10 / 1024, cp / 1024, ct
    printf "%-13s %17d %18.1f %19.1f %15.1f %16d\n", "bare window", bm, br / 1024, br10 / 1024, bp / 1024, bt
    printf "%-13s %17d %18.1f %19.1f %15.1f %16d\n", "floor", fm, fr / 1024, fr10 / 1024, fp / 1024, ft
    print "(floor: the bare window with one HTTPS request, one SQLite file and a bold line)"
    printf "%-13s %17d %18.1f %19.1f %15.1f %16d\n", "client, cache", km, kr / 1024, kr10 / 1024, kp / 1024, kt
    print "(client, cache: the client with a 300 MB image cache in its home)"
    printf "First frame, client / bare window:  %.2f (target at most 1.10)\n", cm / bm
    printf "RSS at +2 s, client / floor:         %.2f (target at most 1.15)\n", cr / fr
    printf "RSS at +10 s, client / floor:        %.2f\n", cr10 / fr10
    printf "With the cache: first frame %.2f, RSS at +2 s %.2f of the same\n", km / bm, kr / fr
    printf "Floor / bare window: RSS at +2 s %.2f\n", fr / br
    printf "Threads of the client at +2 s: %d\n", ct
}'
if [ -s "$work/client.maps" ]; then
    echo "Mapped by the client 2 s after its first frame (should be none):"
    sort -u "$work/client.maps" | sed 's/^/  /'
else
    echo "Mapped by the client 2 s after its first frame: no libmpv, FFmpeg, OpenGL driver or Qt WebEngine."
fi
