#!/usr/bin/env bash
# Resident memory of a process by mapping, largest first: the files it maps (each library, font
# and database by name), its heaps, the stacks and the anonymous mappings (thread heaps, mapped
# blocks of the allocator, pictures). Reads /proc/PID/smaps, or a copy of one (the start-up
# benchmark keeps them with SMAPS_DIR).
#   bench/smaps_summary.sh PID|FILE [N lines, default 25]
set -euo pipefail
source=$1
[ -f "$source" ] || source=/proc/$1/smaps
awk -v top="${2:-25}" '
/^[0-9a-f]+-[0-9a-f]+ / {
    name = ($6 == "") ? "[anonymous]" : $6
    for (i = 7; i <= NF; i++) name = name " " $i
    sub(/^.*\//, "", name)
    next
}
/^Rss:/ { rss[name] += $2; total += $2 }
/^Anonymous:/ { anon[name] += $2 }
END {
    n = 0
    for (k in rss) if (rss[k] > 0) keys[++n] = k
    for (i = 1; i <= n; i++)
        for (j = i + 1; j <= n; j++)
            if (rss[keys[j]] > rss[keys[i]]) { t = keys[i]; keys[i] = keys[j]; keys[j] = t }
    printf "%10s %10s  %s\n", "RSS KiB", "anon KiB", "mapping"
    for (i = 1; i <= n && i <= top; i++) printf "%10d %10d  %s\n", rss[keys[i]], anon[keys[i]], keys[i]
    printf "%10d %10s  total\n", total, ""
}' "$source"
