#!/usr/bin/env bash
# Whole-process timings of `rodozez-sum --collect` on LOGS real-size MRTG logs (default 1000):
# - every log with one new settled entry since the last collection, beside `wc -l` reading all of
#   them (the files in the page cache): a run's cost should follow the new entries, not the logs;
# - the first collection (every row new) beside the whole-range summary of the same logs;
# - the same two with a tenth of the logs, to show peak memory flat in the number of logs.
#
# Each log has MRTG's usual 2,537 lines: the first line, the poll and the poll before (off the
# 5-minute grid), then 600 rows 5 minutes apart, 601 half an hour apart, 601 two hours apart and
# 732 a day apart. "One new entry" is the same log written 5 minutes later, as MRTG's next run
# leaves it. Each command runs RUNS times (default 5); the medians and the largest peak RSS are
# shown, with the load average before and after, as the machine may be shared. The collections
# that change the archive start each run from a copy of it.
set -euo pipefail
cd "$(dirname "$0")/.."

logs=${LOGS:-1000}
runs=${RUNS:-5}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

preset=${PRESET:-release} # or bench: any optimised build
if [ -n "${SUM:-}" ]; then
    sum=$SUM # a given build, an older one to compare with, say
else
    [ -f "build/$preset/build.ninja" ] || cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j2 --target rodozez-sum >/dev/null
    sum=$PWD/build/$preset/cli/rodozez-sum
fi
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package 'time')" >&2; exit 1; }

# write_logs DIR POLL: the logs as MRTG leaves them after its run at POLL.
write_logs() {
    mkdir -p "$1"
    awk -v n="$logs" -v dir="$1" -v now="$2" 'BEGIN {
        for (i = 1; i <= n; i++) {
            file = sprintf("%s/port%04d.log", dir, i)
            printf "%d %d %d\n", now, 123456789 * i, 987654321 * i > file
            line(file, now, i); line(file, now - 300, i)
            t = now - 300
            step[1] = 300; step[2] = 1800; step[3] = 7200; step[4] = 86400
            count[1] = 600; count[2] = 601; count[3] = 601; count[4] = 732
            for (s = 1; s <= 4; s++) {
                t = (int((t - 1) / step[s])) * step[s]
                for (k = 0; k < count[s]; k++) { line(file, t, i); t -= step[s] }
                t += step[s]
            }
            close(file)
        }
    }
    # The rates depend on the stamp only, so a row keeps its values from one run to the next.
    function line(file, t, i,    a, b) {
        a = (t * 7919 + i * 104729) % 90000000 + 1000; b = (t * 104723 + i) % 30000000 + 1000
        printf "%d %d %d %d %d\n", t, a, b, a + 37, b + 53 > file
    }'
}

# median LABEL SETUP COMMAND...: SETUP runs before each run, untimed. Shows the medians of the wall
# and CPU times (bash's own timing, to the millisecond) and the largest peak RSS.
median() {
    local label=$1 setup=$2
    shift 2
    local TIMEFORMAT="%R %U %S"
    : >"$tmp/runs"
    for _ in $(seq "$runs"); do
        eval "$setup"
        { time /usr/bin/time -f "%M" -o "$tmp/rss" "$@" >/dev/null 2>"$tmp/stderr" ||
            { echo "$label failed:" >&2; cat "$tmp/stderr" >&2; exit 1; }; } 2>"$tmp/time"
        read -r wall user sys <"$tmp/time"
        echo "$wall $(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }') $(cat "$tmp/rss")" >>"$tmp/runs"
    done
    local mid=$(( (runs + 1) / 2 ))
    local wall cpu peak
    wall=$(cut -d' ' -f1 "$tmp/runs" | sort -n | sed -n "${mid}p")
    cpu=$(cut -d' ' -f2 "$tmp/runs" | sort -n | sed -n "${mid}p")
    peak=$(cut -d' ' -f3 "$tmp/runs" | sort -n | tail -1)
    printf "%-52s %7s s %7s s %8.1f MB\n" "$label" "$wall" "$cpu" \
        "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')"
    echo "$wall $cpu" >"$tmp/last"
}

poll=$(( $(date +%s) / 300 * 300 + 7 ))
write_logs "$tmp/logs" "$poll"
echo "$logs logs of $(wc -l <"$tmp/logs/port0001.log") lines ($(du -sh "$tmp/logs" | cut -f1)), medians of $runs runs"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-52s %8s %8s %11s\n" "" "wall" "CPU" "peak RSS"
# ratio "WALL CPU" "WALL CPU": both ratios
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, " "); split(b, y, " ")
        printf "%s wall, %s CPU", (y[1] > 0 ? sprintf("%.2f", x[1] / y[1]) : "n/a"),
            (y[2] > 0 ? sprintf("%.2f", x[2] / y[2]) : "n/a") }'
}

for n in "$logs" $((logs / 10)); do
    files=()
    for i in $(seq 1 "$n"); do files+=("$tmp/logs/$(printf port%04d.log "$i")"); done
    echo
    median "rodozez-sum --summary (whole range, $n logs)" true "$sum" --summary "${files[@]}"
    summary=$(cat "$tmp/last")
    median "rodozez-sum --collect, first ($n logs)" 'rm -f "$tmp"/first.db*' \
        "$sum" --collect --archive "$tmp/first.db" "${files[@]}"
    first=$(cat "$tmp/last")
    echo "first collect / whole-range summary: $(ratio "$first" "$summary")"

    # The archive as it was after the run before, then MRTG's next run: one new settled row each.
    sqlite3 "$tmp/first.db" "PRAGMA wal_checkpoint(TRUNCATE)" >/dev/null
    cp "$tmp/first.db" "$tmp/before.db"
    write_logs "$tmp/logs" $((poll + 300))
    cat "${files[@]}" >/dev/null # into the page cache
    median "wc -l ($n logs)" true wc -l "${files[@]}"
    wc=$(cat "$tmp/last")
    median "rodozez-sum --collect, one new entry each ($n logs)" \
        'cp "$tmp/before.db" "$tmp/next.db"; rm -f "$tmp"/next.db-*' \
        "$sum" --collect --archive "$tmp/next.db" "${files[@]}"
    next=$(cat "$tmp/last")
    added=$(sqlite3 "$tmp/next.db" "SELECT count(*) FROM stretch") 
    before=$(sqlite3 "$tmp/before.db" "SELECT count(*) FROM stretch")
    echo "rows added: $((added - before)); one-new-entry collect / wc -l: $(ratio "$next" "$wc")"

    # The same again at once: nothing new, so nothing is written.
    cp "$tmp/next.db" "$tmp/after.db"
    median "rodozez-sum --collect, nothing new ($n logs)" \
        'cp "$tmp/after.db" "$tmp/again.db"; rm -f "$tmp"/again.db-*' \
        "$sum" --collect --archive "$tmp/again.db" "${files[@]}"
    echo "nothing-new collect / wc -l: $(ratio "$(cat "$tmp/last")" "$wc")"
    write_logs "$tmp/logs" "$poll"
done
echo
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
