#!/usr/bin/env bash
# Rewrites the seed corpus: the seeds made from the model fixtures and the known-answer vectors,
# and replies that the stand-in actually sends (normal replies and its fault replies). Inputs
# kept from crashes (crash_*) are left alone. Commit what it writes.
# Usage: fuzz/make_seeds.sh   (VEXA_BUILD_DIR: main build, default build; VEXA_FUZZ_BUILD_DIR:
#                              fuzz build, default build-fuzz)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEXA_BUILD_DIR:-$root/build}
fuzz_build=${VEXA_FUZZ_BUILD_DIR:-$root/build-fuzz}
corpus=$root/fuzz/corpus

cmake --build "$build" --target standin_server
cmake -S "$root/fuzz" -B "$fuzz_build" -G Ninja -DCMAKE_C_COMPILER=clang-14 \
    -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$fuzz_build" --target make_seeds
seeds=$fuzz_build/make_seeds

find "$corpus" -type f ! -name 'crash_*' -delete
"$seeds" fixtures "$root" "$corpus"

tmp=$(mktemp -d)
"$build/server/standin_server" --lines 1 --ca-out "$tmp/ca.pem" >"$tmp/addresses" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$tmp"' EXIT
for _ in $(seq 100); do
    [ -s "$tmp/addresses" ] && break
    sleep 0.1
done
line=$(jq -r '.lines[0]' "$tmp/addresses")
admin=$(jq -r '.admin' "$tmp/addresses")

# The parameters every call of the client carries.
params='{"oauth_id":"d41d8cd98f00b204e9800998ecf8427e","bundleId":"com.pwa.vexa",'
params+='"version":"1.4.0","oauth_type":"windows","token":""}'

# capture NAME CONVERTER PATH [FAULT]: one reply of PATH (after FAULT, once) as reply seeds.
capture() {
    local name=$1 converter=$2 path=$3 fault=${4:-}
    if [ -n "$fault" ]; then
        curl -sS --cacert "$tmp/ca.pem" -o /dev/null \
            --data-binary "{\"path\":\"$path\",\"setting\":\"$fault,times:1\"}" "$admin/fault"
    fi
    "$seeds" body "$params" >"$tmp/body"
    curl -sS --cacert "$tmp/ca.pem" -o "$tmp/reply" \
        -H 'Content-Type: application/x-www-form-urlencoded;charset=utf-8' \
        --data-binary @"$tmp/body" "$line$path"
    "$seeds" reply "$corpus" "standin_$name" "$converter" "$tmp/reply"
}

capture check_line 0 /api/callback/checkLine
capture config 2 /api/home/config
capture user_info 1 /api/user/userInfo
capture refusal 1 /api/user/userInfo refusal
capture not_found 0 /api/user/userInfo http404
capture bad_gateway 0 /api/user/userInfo http502
capture html 0 /api/user/userInfo html
capture array 0 /api/user/userInfo array
capture data_number 1 /api/user/userInfo data-number
capture envelope_data_number 1 /api/user/userInfo envelope-data-number
capture token_invalid 1 /api/user/userInfo token-invalid

# The last request body as the stand-in received it.
{ printf '\0'; cat "$tmp/body"; } >"$corpus/fuzz_form_body/standin_request.body"
