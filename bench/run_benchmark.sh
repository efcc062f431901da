#!/usr/bin/env bash
# Whole-process timings of rodozez-sum beside the floor (wc -l, cat), mrtg-traffic-sum and an awk
# one-liner, on a generated MRTG-style log of 1,000,000 entries (about 40 MB):
#   A. a range that counts nothing: reading and parsing alone, against wc -l;
#   B. a range that counts every entry, report to /dev/null, against mrtg-traffic-sum and awk,
#      and the same report through a pipe (| cat > /dev/null);
#   C. rodozez-sum's peak memory on a log four times larger.
# Each command runs RUNS times (default 5) with the file in the page cache; the best time and the
# largest peak RSS are shown. ENTRIES changes the log's size. rodozez-sum is the bench preset's
# (optimised, as released).
set -euo pipefail
cd "$(dirname "$0")/.."

entries=${ENTRIES:-1000000}
runs=${RUNS:-5}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# --- what is needed ---------------------------------------------------------------------------
[ -f build/bench/build.ninja ] || cmake --preset bench >/dev/null
cmake --build --preset bench -j2 --target rodozez-sum >/dev/null
sum=$PWD/build/bench/cli/rodozez-sum

if ! command -v mrtg-traffic-sum >/dev/null; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mrtg
fi
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package 'time')" >&2; exit 1; }

# --- logs ---------------------------------------------------------------------------------------
# gen FILE ENTRIES NEWEST SPACING: MRTG's layout, newest first: a first line of a time stamp and
# two counter readings, then entries of time stamp, average in and out, maximum in and out.
gen() {
    awk -v n="$2" -v t0="$3" -v dt="$4" 'BEGIN {
        srand(7)
        printf "%d 1580245893 3411582651\n", t0
        for (i = 0; i < n; i++) {
            a = int(rand() * 900000) + 1000; b = int(rand() * 3000000) + 1000
            printf "%d %d %d %d %d\n", t0 - i * dt, a, b, a + 37, b + 53
        }
    }' >"$1"
}

log=$tmp/traffic.log
big=$tmp/traffic4x.log
gen "$log" "$entries" 1700000000 300
gen "$big" $((entries * 4)) 1700000000 300

# mrtg-traffic-sum sums one calendar month only (here the current one) and finds its log as
# WorkDir/<target>.log. Its twin log has the same lines and sizes, 2 s apart within this month,
# so that it counts every entry too.
month_start=$(date -d "$(date +%Y-%m-01) 00:00:00" +%s)
mkdir "$tmp/mrtg"
gen "$tmp/mrtg/bench.log" "$entries" $((month_start + 3600 + 2 * entries)) 2
cat >"$tmp/mrtg/bench.cfg" <<CFG
WorkDir: $tmp/mrtg
Target[bench]: 1:public@localhost
MaxBytes[bench]: 125000000
Title[bench]: bench
PageTop[bench]: <table><tr><td>Description:</td><td>bench</td></tr></table>
CFG

awk_sum='NF >= 4 { t = $1 + 0; if (p > t && t >= s && t <= e) { i += (p - t) * $2; o += (p - t) * $3 } p = t }
         END { printf "%.0f %.0f\n", i, o }'

printf 'log: %d entries, %d bytes; 4x log: %d bytes; %d runs each, best time shown\n\n' \
    "$entries" "$(stat -c %s "$log")" "$(stat -c %s "$big")" "$runs"

# --- timing -------------------------------------------------------------------------------------
declare -A ms rss
# measure KEY LABEL COMMAND...: stdout to /dev/null; elapsed wall time around the whole process
# (bash's clock, finer than time's 10 ms) and the peak RSS that /usr/bin/time reports.
measure() {
    local key=$1 label=$2
    shift 2
    local best="" peak=0 t0 t1 elapsed kib
    cat "$log" "$big" "$tmp/mrtg/bench.log" >/dev/null # keep them in the page cache
    for ((r = 0; r < runs; r++)); do
        t0=$EPOCHREALTIME
        if ! /usr/bin/time -f %M -o "$tmp/rss" "$@" >/dev/null 2>"$tmp/stderr"; then
            echo "failed: $*" >&2
            cat "$tmp/stderr" >&2
            exit 1
        fi
        t1=$EPOCHREALTIME
        elapsed=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", (b - a) * 1000 }')
        kib=$(tail -n 1 "$tmp/rss")
        if [ -z "$best" ] || awk -v a="$elapsed" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best=$elapsed
        fi
        ((kib > peak)) && peak=$kib
    done
    ms[$key]=$best
    rss[$key]=$peak
    printf '  %-34s %9s ms %9s KiB\n' "$label" "$best" "$peak"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "A. range that counts nothing (1990), reading and parsing only"
measure wc "wc -l" wc -l "$log"
measure cat "cat > /dev/null" cat "$log"
measure sumA "rodozez-sum" "$sum" --start 1990-01-01 --end 1990-12-31 "$log"
measure awkA "awk (range filter)" awk -v s=631152000 -v e=662687999 "$awk_sum" "$log"
echo "  mrtg-traffic-sum: not comparable here (it stops at the first entry older than its month)"

echo
echo "B. range that counts every entry, report to /dev/null"
measure sumB "rodozez-sum" "$sum" --start 1970-01-01 --end 2037-12-31 "$log"
measure awkB "awk (rate x interval)" awk -v s=0 -v e=2147483647 "$awk_sum" "$log"
measure pipeB "rodozez-sum | cat > /dev/null" bash -c '"$0" --start 1970-01-01 --end 2037-12-31 "$1" | cat >/dev/null' "$sum" "$log"
measure sumM "rodozez-sum, mrtg's month log" "$sum" --start 1970-01-01 --end 2037-12-31 \
    "$tmp/mrtg/bench.log"
measure mrtg "mrtg-traffic-sum, its month log" mrtg-traffic-sum --range=current "$tmp/mrtg/bench.cfg"

echo
echo "C. peak memory against the log's size"
measure sumBig "rodozez-sum, 4x log, all counted" "$sum" --start 1970-01-01 --end 2037-12-31 "$big"

# --- the results agree ----------------------------------------------------------------------------
counted=$("$sum" --start 1970-01-01 --end 2037-12-31 "$log" | grep -c '^\[')
ours=$("$sum" --start 1970-01-01 --end 2037-12-31 "$log" | awk '/^Incoming/ { i = $3 } /^Outcoming/ { o = $3 } END { print i, o }')
theirs=$(awk -v s=0 -v e=2147483647 "$awk_sum" "$log")
mrtg_mb=$(mrtg-traffic-sum --range=current "$tmp/mrtg/bench.cfg" | awk '$1 == "bench" { print $2 }')
ours_mb=$("$sum" "$tmp/mrtg/bench.log" | awk '/^Incoming/ { i = $3 } /^Outcoming/ { o = $3 } END { printf "%.0f", (i + o) / 1e6 }')
echo
echo "check: rodozez-sum counted $counted of $entries entries (the newest only starts the count)"
echo "check: totals in and out, rodozez-sum: $ours; awk: $theirs"
echo "check: month log in+out in MB, rodozez-sum: $ours_mb; mrtg-traffic-sum: $mrtg_mb" \
    "(it charges each interval to the newer entry: a few MB apart)"

echo
echo "ratios"
echo "  A  rodozez-sum / wc -l            $(ratio "${ms[sumA]}" "${ms[wc]}")  (target <= 2.5)"
echo "  A  rodozez-sum / cat              $(ratio "${ms[sumA]}" "${ms[cat]}")"
echo "  B  rodozez-sum / mrtg-traffic-sum $(ratio "${ms[sumM]}" "${ms[mrtg]}")  (target <= 0.08)"
echo "  B  rodozez-sum / awk              $(ratio "${ms[sumB]}" "${ms[awkB]}")  (target <= 0.2)"
echo "  B  through a pipe / to /dev/null  $(ratio "${ms[pipeB]}" "${ms[sumB]}")"
echo "  C  peak RSS, 4x log / 1x log      $(ratio "${rss[sumBig]}" "${rss[sumB]}")  (target about 1)"
