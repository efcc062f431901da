#!/usr/bin/env bash
# Instructions per line of a whole rodozez-sum run, counted by callgrind, which does not depend on
# what else the machine is doing: a run over an MRTG-style log of ENTRIES entries (default 100,000)
# less a run over an empty log (start-up, the report's fixed lines), divided by the entries.
#   counted:   a range that counts every entry (each gets its report line);
#   uncounted: a range that counts nothing (each line is read, its stamp compared).
# SUM=path/to/rodozez-sum measures another build; the default is the bench preset's.
set -euo pipefail
cd "$(dirname "$0")/.."

entries=${ENTRIES:-100000}
if [ -z "${SUM:-}" ]; then
    [ -f build/bench/build.ninja ] || cmake --preset bench >/dev/null
    cmake --build --preset bench -j2 --target rodozez-sum >/dev/null
    SUM=$PWD/build/bench/cli/rodozez-sum
fi
command -v valgrind >/dev/null || { echo "needs valgrind" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The same layout as run_benchmark.sh's logs: newest first, 300 s apart.
awk -v n="$entries" -v t0=1700000000 -v dt=300 'BEGIN {
    srand(7)
    printf "%d 1580245893 3411582651\n", t0
    for (i = 0; i < n; i++) {
        a = int(rand() * 900000) + 1000; b = int(rand() * 3000000) + 1000
        printf "%d %d %d %d %d\n", t0 - i * dt, a, b, a + 37, b + 53
    }
}' >"$tmp/traffic.log"
: >"$tmp/empty.log"

# instructions ARGS...: the instructions callgrind counts for one run.
instructions() {
    valgrind --tool=callgrind --callgrind-out-file="$tmp/out" "$SUM" "$@" >/dev/null 2>"$tmp/err"
    sed -n 's/^summary: *//p' "$tmp/out"
}

empty=$(instructions "$tmp/empty.log")
counted=$(instructions --start 1970-01-01 --end 2037-12-31 "$tmp/traffic.log")
uncounted=$(instructions --start 1990-01-01 --end 1990-12-31 "$tmp/traffic.log")
echo "$entries entries; a run over an empty log: $empty instructions"
awk -v c="$counted" -v u="$uncounted" -v e="$empty" -v n="$entries" 'BEGIN {
    printf "  counted entry:   %.0f instructions\n", (c - e) / n
    printf "  uncounted entry: %.0f instructions\n", (u - e) / n
}'
