#!/usr/bin/env bash
# Whole-process timings of `rodozez-sum --summary --by day --config` beside `mrtg-traffic-sum` on
# the same MRTG configuration, for LOGS real-size logs (default 1000) and for a tenth of them, to
# show peak memory flat in the number of logs.
#
# Each generated log has MRTG's usual 2,537 lines: the first line, the newest entry, then 601
# entries 5 minutes apart, 601 half an hour apart, 601 two hours apart and 732 a day apart, the
# newest at the time of the run, as MRTG leaves them. The configuration names every log as a
# Target with a Title and the PageTop that mrtg-traffic-sum looks for.
#
# Side by side in one run, the files in the page cache, output to /dev/null:
# - `wc -l` over the same files, the floor of reading them (`cat FILES > /dev/null` is none on
#   this kernel: it copies every byte out);
# - the question mrtg-traffic-sum answers, one total per target for the previous calendar month
#   (of the machine's zone, UTC here), as rodozez-sum --start/--end of that month, beside
#   mrtg-traffic-sum itself;
# - the whole range, one row per log; every day of every log as CSV and as the text table;
# - the peak memory of every day as CSV at LOGS and at a tenth of them, which should be flat.
# Each command runs RUNS times (default 5); the median wall and CPU times and the largest peak
# RSS are shown, with the load of the machine (it is shared) before and after the run, and the
# ratios against wc -l and mrtg-traffic-sum in both wall and CPU time.
#
# Billing: the newest month by day on every log, with --percentile 95 beside the same summary
# without it; the percentile reads the same pass over each log, so it should stay within twice
# the time and twice the peak memory. BILLING_ONLY=1 runs only this part.
set -euo pipefail
cd "$(dirname "$0")/.."

logs=${LOGS:-1000}
runs=${RUNS:-5}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# --- what is needed ---------------------------------------------------------------------------
[ -f build/bench/build.ninja ] || cmake --preset bench >/dev/null
cmake --build --preset bench -j2 --target rodozez-sum >/dev/null
sum=$PWD/build/bench/cli/rodozez-sum

if [ -z "${BILLING_ONLY:-}" ] && ! command -v mrtg-traffic-sum >/dev/null; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mrtg
fi
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package 'time')" >&2; exit 1; }

# --- logs and configurations ------------------------------------------------------------------
mkdir "$tmp/logs"
awk -v n="$logs" -v dir="$tmp/logs" -v now="$(date +%s)" 'BEGIN {
    for (i = 1; i <= n; i++) {
        srand(i)
        file = sprintf("%s/port%04d.log", dir, i)
        printf "%d %d %d\n", now, int(rand() * 2^40), int(rand() * 2^40) > file
        line(file, now)
        t = now
        step[1] = 300; step[2] = 1800; step[3] = 7200; step[4] = 86400
        count[1] = 601; count[2] = 601; count[3] = 601; count[4] = 732
        for (s = 1; s <= 4; s++) {
            t = (int((t - 1) / step[s])) * step[s] # the section grid, below the last entry
            for (k = 0; k < count[s]; k++) {
                line(file, t)
                t -= step[s]
            }
            t += step[s]
        }
        close(file)
    }
}
function line(file, t,    a, b) {
    a = int(rand() * 90000000) + 1000; b = int(rand() * 30000000) + 1000
    printf "%d %d %d %d %d\n", t, a, b, a + 37, b + 53 > file
}'

# config N: an MRTG configuration naming the first N logs.
config() {
    local cfg=$tmp/mrtg-$1.cfg
    {
        echo "WorkDir: $tmp/logs"
        for i in $(seq 1 "$1"); do
            name=$(printf "port%04d" "$i")
            echo "Target[$name]: $i:public@switch"
            echo "Title[$name]: Switch port $i"
            echo "MaxBytes[$name]: 1250000000"
            echo "PageTop[$name]: <table><tr><td>Description:</td><td>port$i</td></tr></table>"
        done
    } >"$cfg"
    echo "$cfg"
}

# median LABEL COMMAND...: runs the command RUNS times, output to /dev/null; prints the median
# wall time, the median CPU time (user + system: the machine is shared, so wall time also holds
# others' work) and the largest peak RSS. Leaves the median CPU time in $tmp/last, the median
# wall time in $tmp/wall and the peak in $tmp/peak.
median() {
    local label=$1
    shift
    local peak=0
    : >"$tmp/walls"
    : >"$tmp/cpus"
    for _ in $(seq "$runs"); do
        /usr/bin/time -f "%e %U %S %M" -o "$tmp/time" "$@" >/dev/null 2>"$tmp/stderr" ||
            { echo "$label failed:" >&2; cat "$tmp/stderr" >&2; exit 1; }
        read -r wall user sys m <"$tmp/time"
        echo "$wall" >>"$tmp/walls"
        awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f\n", u + s }' >>"$tmp/cpus"
        [ "$m" -gt "$peak" ] && peak=$m
    done
    local middle='{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
    local wall cpu
    wall=$(sort -n "$tmp/walls" | awk "$middle")
    cpu=$(sort -n "$tmp/cpus" | awk "$middle")
    printf "%-50s %6s s %6s s %8.1f MB\n" "$label" "$wall" "$cpu" \
        "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')"
    echo "$cpu" >"$tmp/last"
    echo "$wall" >"$tmp/wall"
    echo "$peak" >"$tmp/peak"
}

# ratio A B TEXT: prints TEXT with A / B, from two median times.
ratio() {
    awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { if (b > 0) printf "  %s: %.3fx\n", t, a / b }'
}

lines=$(wc -l <"$tmp/logs/port0001.log")
echo "$logs logs of $lines lines ($(du -sh "$tmp/logs" | cut -f1)), median of $runs runs," \
    "$(nproc) cores, load before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-50s %8s %8s %11s\n" "" "wall" "CPU" "peak RSS"
cat "$tmp"/logs/*.log >/dev/null # into the page cache

month=$(date -u +%Y-%m-01)
cfg=$(config "$logs")
echo
median "--by day --start $month ($logs logs)" "$sum" --summary --by day --start "$month" \
    --config "$cfg"
plainCpu=$(cat "$tmp/last")
plainPeak=$(cat "$tmp/peak")
median "the same with --percentile 95" "$sum" --summary --by day --start "$month" \
    --percentile 95 --config "$cfg"
awk -v a="$(cat "$tmp/last")" -v b="$plainCpu" -v m="$(cat "$tmp/peak")" -v n="$plainPeak" 'BEGIN {
    if (b > 0 && n > 0)
        printf "--percentile 95: %.2fx the CPU time, %.2fx the peak memory\n", a / b, m / n
}'
[ -z "${BILLING_ONLY:-}" ] || exit 0

# The previous calendar month of the newest entries (written at the time of the run).
lastStart=$(date -u -d "$month -1 month" +%Y-%m-%d)
lastEnd=$(date -u -d "$month -1 day" +%Y-%m-%d)
echo
median "wc -l ($logs logs)" wc -l "$tmp"/logs/*.log
wc=$(cat "$tmp/wall") wcCpu=$(cat "$tmp/last")
median "last month, one row per log ($lastStart)" "$sum" --summary --start "$lastStart" \
    --end "$lastEnd" --config "$cfg"
lastMonth=$(cat "$tmp/wall") lastMonthCpu=$(cat "$tmp/last")
median "mrtg-traffic-sum (the same question)" mrtg-traffic-sum "$cfg"
theirs=$(cat "$tmp/wall") theirsCpu=$(cat "$tmp/last")
median "whole range, one row per log" "$sum" --summary --config "$cfg"
whole=$(cat "$tmp/wall") wholeCpu=$(cat "$tmp/last")
median "every day as CSV" "$sum" --summary --by day --format csv --config "$cfg"
days=$(cat "$tmp/wall") daysCpu=$(cat "$tmp/last")
median "every day as the text table" "$sum" --summary --by day --config "$cfg"
table=$(cat "$tmp/wall") tableCpu=$(cat "$tmp/last")
echo "wall time against (CPU time against):"
ratio "$lastMonth" "$theirs" "last month / mrtg-traffic-sum (target 0.08)"
ratio "$lastMonthCpu" "$theirsCpu" "  in CPU time"
ratio "$whole" "$wc" "whole range / wc -l (target 1.5)"
ratio "$wholeCpu" "$wcCpu" "  in CPU time"
ratio "$days" "$wc" "every day as CSV / wc -l (target 3)"
ratio "$daysCpu" "$wcCpu" "  in CPU time"
ratio "$table" "$wc" "every day as the table / wc -l"
ratio "$tableCpu" "$wcCpu" "  in CPU time"
echo
median "every day as CSV ($((logs / 10)) logs)" "$sum" --summary --by day --format csv \
    --config "$(config $((logs / 10)))"
rows=$("$sum" --summary --by day --format csv --config "$cfg" | wc -l)
echo
echo "rodozez-sum --by day wrote $((rows - 1)) rows for $logs logs;" \
    "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
