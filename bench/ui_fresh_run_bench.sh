#!/usr/bin/env bash
# What a person meets on the window's first run after start-up: a process of its own that makes
# and shows the window, runs a 1,000,000-entry log as the Open command does, paints the totals
# and exits (ui_bench --fresh-run), beside rodozez-sum on the very same file with its report to
# /dev/null. CPU time is user + sys of the whole process under /usr/bin/time (all threads),
# the best of RUNS (default 5), and so is peak memory; the window's start-up alone (a run over
# no run at all) is measured too, as the program's own size at rest.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${RUNS:-5}
[ -f build/bench/build.ninja ] || cmake --preset bench >/dev/null
cmake --build --preset bench -j2 --target ui_bench rodozez-sum >/dev/null
ui=${UI_BENCH:-build/bench/bench/ui_bench}
sum=build/bench/cli/rodozez-sum
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package 'time')" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=offscreen

log=$("$ui" --write-log 2>/dev/null)

# best CPU ms and the peak KB of that run, over $runs runs of the command given
best_of() {
    local best= best_kb=
    for _ in $(seq "$runs"); do
        /usr/bin/time -f "%U %S %M" -o "$tmp/t" "$@" >/dev/null 2>&1 || true
        read -r user sys kb < <(tail -n 1 "$tmp/t")
        ms=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%d", (u + s) * 1000 }')
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; best_kb=$kb; fi
    done
    echo "$best $best_kb"
}

read -r window_ms window_kb < <(best_of "$ui" --fresh-run "$log")
read -r rest_ms rest_kb < <(best_of "$ui" --at-rest)
read -r sum_ms sum_kb < <(best_of "$sum" "$log")
report_bytes=$("$sum" "$log" | wc -c)

printf '%-46s %10s %10s\n' case "CPU (ms)" "peak (MB)"
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
printf '%-46s %10s %10s\n' "window, fresh process: run, shown, painted" "$window_ms" "$(mb "$window_kb")"
printf '%-46s %10s %10s\n' "window, fresh process at rest (no run)" "$rest_ms" "$(mb "$rest_kb")"
printf '%-46s %10s %10s\n' "rodozez-sum, report to /dev/null" "$sum_ms" "$(mb "$sum_kb")"
awk -v w="$window_ms" -v s="$sum_ms" 'BEGIN { printf "window / command line (CPU): %.2f\n", w / s }'
awk -v b="$report_bytes" -v w="$window_kb" -v r="$rest_kb" 'BEGIN {
    printf "report: %.1f MB; window peak / (1.3 x report + at rest): %.2f\n", b / 1048576,
           w * 1024 / (1.3 * b + r * 1024) }'
