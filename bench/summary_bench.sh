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
# mrtg-traffic-sum answers a different question: one total per target for the previous calendar
# month of the machine's zone, charging each entry for the gap to the newer one, and it stops
# reading a log at the start of that month. rodozez-sum reads every line and writes one row per
# log and day, 732 days each. Each command runs RUNS times (default 3), the files in the page
# cache; the best time and the largest peak RSS are shown.
#
# Billing: the newest month by day on every log, with --percentile 95 beside the same summary
# without it; the percentile reads the same pass over each log, so it should stay within twice
# the time and twice the peak memory. BILLING_ONLY=1 runs only this part.
set -euo pipefail
cd "$(dirname "$0")/.."

logs=${LOGS:-1000}
runs=${RUNS:-3}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# --- what is needed ---------------------------------------------------------------------------
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
cmake --build --preset release -j2 --target rodozez-sum >/dev/null
sum=$PWD/build/release/cli/rodozez-sum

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

# best LABEL COMMAND...: runs the command RUNS times, output to /dev/null; prints the best wall
# time, the best CPU time (user + system: the machine is shared, so wall time also holds others'
# work) and the largest peak RSS. Leaves the best CPU time in $tmp/last.
best() {
    local label=$1
    shift
    local bestWall="" bestCpu="" peak=0
    for _ in $(seq "$runs"); do
        /usr/bin/time -f "%e %U %S %M" -o "$tmp/time" "$@" >/dev/null 2>"$tmp/stderr" ||
            { echo "$label failed:" >&2; cat "$tmp/stderr" >&2; exit 1; }
        read -r wall user sys m <"$tmp/time"
        cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
        if [ -z "$bestWall" ] || awk -v a="$wall" -v b="$bestWall" 'BEGIN { exit !(a < b) }'; then
            bestWall=$wall
        fi
        if [ -z "$bestCpu" ] || awk -v a="$cpu" -v b="$bestCpu" 'BEGIN { exit !(a < b) }'; then
            bestCpu=$cpu
        fi
        [ "$m" -gt "$peak" ] && peak=$m
    done
    printf "%-50s %6s s %6s s %8.1f MB\n" "$label" "$bestWall" "$bestCpu" \
        "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')"
    echo "$bestCpu" >"$tmp/last"
    echo "$peak" >"$tmp/peak"
}

lines=$(wc -l <"$tmp/logs/port0001.log")
echo "$logs logs of $lines lines ($(du -sh "$tmp/logs" | cut -f1)), best of $runs runs"
printf "%-50s %8s %8s %11s\n" "" "wall" "CPU" "peak RSS"

month=$(date -u +%Y-%m-01)
cfg=$(config "$logs")
echo
best "--by day --start $month ($logs logs)" "$sum" --summary --by day --start "$month" \
    --config "$cfg"
plainCpu=$(cat "$tmp/last")
plainPeak=$(cat "$tmp/peak")
best "the same with --percentile 95" "$sum" --summary --by day --start "$month" \
    --percentile 95 --config "$cfg"
awk -v a="$(cat "$tmp/last")" -v b="$plainCpu" -v m="$(cat "$tmp/peak")" -v n="$plainPeak" 'BEGIN {
    if (b > 0 && n > 0)
        printf "--percentile 95: %.2fx the CPU time, %.2fx the peak memory\n", a / b, m / n
}'
[ -z "${BILLING_ONLY:-}" ] || exit 0
for n in "$logs" $((logs / 10)); do
    cfg=$(config "$n")
    echo
    best "rodozez-sum --summary --by day ($n logs)" "$sum" --summary --by day --config "$cfg"
    ours=$(cat "$tmp/last")
    best "rodozez-sum --summary --by day --format csv" "$sum" --summary --by day --format csv \
        --config "$cfg"
    best "rodozez-sum --summary (whole range)" "$sum" --summary --config "$cfg"
    whole=$(cat "$tmp/last")
    best "mrtg-traffic-sum ($n logs)" mrtg-traffic-sum "$cfg"
    theirs=$(cat "$tmp/last")
    awk -v a="$theirs" -v b="$ours" -v c="$whole" 'BEGIN {
        if (b > 0 && c > 0)
            printf "CPU: rodozez-sum by day %.1fx, whole range %.1fx faster than mrtg-traffic-sum\n", a / b, a / c
    }'
done
rows=$("$sum" --summary --by day --format csv --config "$(config "$logs")" | wc -l)
echo
echo "rodozez-sum --by day wrote $((rows - 1)) rows for $logs logs"
