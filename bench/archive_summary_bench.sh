#!/usr/bin/env bash
# Whole-process timings of a month by day with the 95th percentile of LOGS logs (default 1000)
# from an archive holding that month's 5-minute rows, beside the same summary from the live logs
# alone (whose month is mostly MRTG's 30-minute and 2-hour averages).
#
# The archive is filled by the collector from logs holding the month's 8,640 5-minute rows each;
# the live logs are MRTG's usual 2,537 lines (as in collect_bench.sh) written at the month's end.
# Each summary runs RUNS times (default 3); the best time and the largest peak RSS are shown.
set -euo pipefail
cd "$(dirname "$0")/.."

logs=${LOGS:-1000}
runs=${RUNS:-3}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

preset=${PRESET:-release} # or bench: any optimised build
[ -f "build/$preset/build.ninja" ] || cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j2 --target rodozez-sum >/dev/null
sum=$PWD/build/$preset/cli/rodozez-sum
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package 'time')" >&2; exit 1; }

month=1764547200   # 2025-12-01 00:00:00 UTC
next=1767225600    # 2026-01-01
poll=$((next + 3607)) # an hour into the next month: the month's rows are settled

# write_logs DIR FIVE: MRTG-shaped logs at `poll`; with FIVE, 5-minute rows only, back over the
# whole month (what the collector saw over the month); else MRTG's usual 600/601/601/732 rows.
write_logs() {
    mkdir -p "$1"
    awk -v n="$logs" -v dir="$1" -v now="$poll" -v five="$2" -v month="$month" 'BEGIN {
        for (i = 1; i <= n; i++) {
            file = sprintf("%s/port%04d.log", dir, i)
            printf "%d %d %d\n", now, 123456789 * i, 987654321 * i > file
            line(file, now, i); line(file, now - 300, i)
            t = int((now - 301) / 300) * 300
            if (five) {
                for (; t >= month - 300; t -= 300) line(file, t, i)
            } else {
                step[1] = 300; step[2] = 1800; step[3] = 7200; step[4] = 86400
                count[1] = 600; count[2] = 601; count[3] = 601; count[4] = 732
                for (s = 1; s <= 4; s++) {
                    t = (int((t - 1) / step[s])) * step[s]
                    for (k = 0; k < count[s]; k++) { line(file, t, i); t -= step[s] }
                    t += step[s]
                }
            }
            close(file)
        }
    }
    function line(file, t, i,    a, b) {
        a = (t * 7919 + i * 104729) % 90000000 + 1000; b = (t * 104723 + i) % 30000000 + 1000
        printf "%d %d %d %d %d\n", t, a, b, a + 37, b + 53 > file
    }'
}

best() { # LABEL COMMAND...
    local label=$1
    shift
    local bestWall="" bestCpu="" peak=0
    for _ in $(seq "$runs"); do
        /usr/bin/time -f "%e %U %S %M" -o "$tmp/time" "$@" >"$tmp/out" 2>"$tmp/stderr" ||
            { echo "$label failed:" >&2; cat "$tmp/stderr" >&2; exit 1; }
        read -r wall user sys m <"$tmp/time"
        cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
        if [ -z "$bestWall" ] || awk -v a="$wall" -v b="$bestWall" 'BEGIN { exit !(a < b) }'; then bestWall=$wall; fi
        if [ -z "$bestCpu" ] || awk -v a="$cpu" -v b="$bestCpu" 'BEGIN { exit !(a < b) }'; then bestCpu=$cpu; fi
        [ "$m" -gt "$peak" ] && peak=$m
    done
    printf "%-60s %6s s %6s s %8.1f MB\n" "$label" "$bestWall" "$bestCpu" \
        "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')"
}

# The archive: the month's 5-minute rows of every log, stored by the collector as the logs are
# named below (the identity is the path, so the month's logs take the live logs' place).
write_logs "$tmp/logs" 1
start=$(date +%s.%N)
"$sum" --collect --archive "$tmp/archive.db" "$tmp"/logs/port*.log
echo "$logs logs: collecting a month of 5-minute rows took $(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }') s;" \
    "archive $(du -sh "$tmp/archive.db" | cut -f1), $(sqlite3 "$tmp/archive.db" "SELECT count(*) FROM stretch") rows"
rm -rf "$tmp/logs"
write_logs "$tmp/logs" 0
cat "$tmp"/logs/port*.log >/dev/null

range=(--start 2025-12-01 --end 2025-12-31 --by day --percentile 95 --format csv)
printf "%-60s %8s %8s %11s\n" "best of $runs runs" "wall" "CPU" "peak RSS"
best "--summary by day --percentile 95, live logs only" "$sum" --summary "${range[@]}" "$tmp"/logs/port*.log
best "--summary by day --percentile 95 --archive" "$sum" --summary --archive "$tmp/archive.db" "${range[@]}" "$tmp"/logs/port*.log
echo "rows: $(($(wc -l <"$tmp/out") - 1)); samples of port0001's first day: $(awk -F, 'NR == 2 { print $7 }' "$tmp/out")"
best "--summary by day, no percentile, --archive" "$sum" --summary --archive "$tmp/archive.db" --start 2025-12-01 --end 2025-12-31 --by day --format csv "$tmp"/logs/port*.log
