#!/usr/bin/env bash
# A 1,000,000-entry run in the window (bench/ui_bench.cpp: read on the worker thread, every line
# shown in the memo, the totals painted) beside rodozez-sum on the very same file, report to
# /dev/null. Each is timed RUNS times (default 5) and the best time shown: the window's by
# Google Benchmark, the command line's as whole processes under /usr/bin/time. The machine is
# shared, so the best of several runs is what speaks of the code. Peak memory: the
# whole ui_bench process (Qt, the window and a report of 1,000,000 lines in the memo) and
# rodozez-sum's.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${RUNS:-5}
[ -f build/bench/build.ninja ] || cmake --preset bench >/dev/null
cmake --build --preset bench -j2 --target ui_bench rodozez-sum >/dev/null
ui=build/bench/bench/ui_bench
sum=build/bench/cli/rodozez-sum
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package 'time')" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

export QT_QPA_PLATFORM=offscreen
# The first run writes the log and prints its path.
/usr/bin/time -f "%M" -o "$tmp/ui.time" "$ui" --benchmark_filter=BM_RunInWindow \
    --benchmark_repetitions="$runs" 2>"$tmp/ui.err" | tee "$tmp/ui.out"
log=$(sed -n 's/^log: //p' "$tmp/ui.err")
[ -n "$log" ] || log=${TMPDIR:-/tmp}/rodozez-ui-bench-1m.log
window_ms=$(awk '$1 == "BM_RunInWindow" && (best == "" || $2 < best) { best = $2 }
                 END { printf "%d", best }' "$tmp/ui.out")
window_kb=$(tail -n 1 "$tmp/ui.time")

best=
peak=0
for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e %M" -o "$tmp/sum.time" "$sum" "$log" >/dev/null
    read -r seconds kb < <(tail -n 1 "$tmp/sum.time")
    ms=$(awk -v s="$seconds" 'BEGIN { printf "%d", s * 1000 }')
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    if [ "$kb" -gt "$peak" ]; then peak=$kb; fi
done

printf '%-40s %10s %12s\n' case "time (ms)" "peak (MB)"
printf '%-40s %10s %12s\n' "window: run, lines shown, painted" "$window_ms" \
    "$(awk -v k="$window_kb" 'BEGIN { printf "%.1f", k / 1024 }')"
printf '%-40s %10s %12s\n' "rodozez-sum, report to /dev/null" "$best" \
    "$(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }')"
awk -v w="$window_ms" -v s="$best" 'BEGIN { printf "window / command line: %.2f\n", w / s }'
