#!/usr/bin/env bash
# The archive against the real MRTG: MRTG polls a simulated device every 5 minutes (0-25 s late)
# under faketime for DAYS simulated days, and rodozez-sum --collect runs every 6, 24 and 49 hours
# into three archives, and once after a pause of 84 hours into a fourth. Then:
# - MRTG's rows on the 5-minute grid below its newest poll never change from one run to the next
#   (what the collector takes as settled), and the rows off the grid do;
# - each archive holds exactly every settled 5-minute row MRTG wrote;
# - each day's bytes in the archive equal the device's bytes within 0.01 %;
# - after the long pause the archive holds MRTG's coarse rows there, never invented ones.
# Usage: archive_against_mrtg.sh RODOZEZ_SUM   (DAYS=4 SEED=1 by default)
set -euo pipefail

sum=$(realpath "$1")
days=${DAYS:-4}
seed=${SEED:-1}
for tool in mrtg faketime sqlite3; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/install-deps.sh installs it" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir kept
t0=1767225600 # 2026-01-01 00:00:00 UTC, a midnight: days are whole slots

# The device's rate in slot k (bytes per second), one formula for it and for the truth below: a
# day's curve, a slower wave and a little seeded noise, so that it moves by at most about 20 kB/s
# (a few percent) from one slot to the next, as a real link's traffic does. MRTG takes a poll's rate
# as constant across the poll and shares it between the grid rows the poll straddles: bytes are
# kept overall, but the row ending at midnight takes the next day's first 0-25 s at the rate before
# midnight, so a day is off by the lateness times the jump in rate there. A rate jumping by up to
# 1 MB/s from slot to slot put days 0.02 % off; this one, less than 0.002 %.
rates_awk='function wave(k, slots, phase) { return sin(6.2831853 * k / slots + phase) }
function rin(k,  r) { r = 700000 + 350000 * wave(k, 288, seed) + 40000 * wave(k, 47, 2 * seed)
    return r + ((k * 7919 + seed * 104729) % 9973) * 0.6 }
function rout(k,  r) { r = 350000 + 200000 * wave(k, 288, seed + 1) + 25000 * wave(k, 61, 3 * seed)
    return r + ((k * 104723 + seed * 7907) % 9967) * 0.2 }'

# The device: counters integrated from the slot rates up to the (faked) present.
cat > device.sh <<DEVICE
#!/bin/sh
now=\$(date +%s)
awk -v t0=$t0 -v seed=$seed -v now="\$now" '$rates_awk
BEGIN { d = now - t0; n = int(d / 300); i = 0; o = 0
  for (k = 0; k < n; k++) { i += rin(k) * 300; o += rout(k) * 300 }
  i += rin(n) * (d - n * 300); o += rout(n) * (d - n * 300)
  printf "%.0f\n%.0f\n0\ndevice\n", i, o }'
DEVICE
chmod +x device.sh
cat > mrtg.cfg <<CFG
WorkDir: $work
Target[dev]: \`$work/device.sh\`
MaxBytes[dev]: 125000000000
Title[dev]: simulated device
Suppress[dev]: dwmy
CFG

collect() { # ARCHIVE RUN
    "$sum" --collect --archive "$1" "$work/dev.log"
    cp dev.log "kept/$2.log"
}

polls=$((days * 288 + 12)) # an hour into the day after, so the last day is settled
for ((k = 0; k <= polls; k++)); do
    t=$((t0 + k * 300 + (k * 37 + seed * 11) % 26))
    TZ=UTC0 printf -v when '@%(%Y-%m-%d %H:%M:%S)T' "$t" # no process per poll for the date
    LANG=C faketime -f "$when" mrtg mrtg.cfg >/dev/null 2>>mrtg.err || {
        cat mrtg.err >&2; exit 1; }
    # The newest rows of every run, for what MRTG rewrites: run, poll, stamp, in, out.
    awk -v run="$k" 'NR == 1 { top = $1; next } NR > 8 { exit }
        { print run, top, $1, $2, $3, $4, $5 }' dev.log >> rows.txt
    s=$((k * 300))
    ((s % (6 * 3600) == 0)) && collect a6.db "$k"
    ((s % (24 * 3600) == 0)) && collect a24.db "$k"
    ((s % (49 * 3600) == 0)) && collect a49.db "$k"
    ((s == 6 * 3600 || s == 90 * 3600)) && collect gap.db "$k"
done
for a in a6 a24 a49 gap; do collect "$a.db" end; done


failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# What MRTG rewrites: a grid row below the poll keeps its values in every later run.
awk '$3 % 300 == 0 && $3 < $2 && $3 > '"$t0"' { v = $4 " " $5 " " $6 " " $7
        if (($3 in seen) && seen[$3] != v) changed++; seen[$3] = v }
     $3 % 300 != 0 && $3 < $2 { off[$3] = off[$3] " " $4 " " $5 }
     END { for (s in off) { n = split(off[s], a, " "); if (n > 2 && (a[1] != a[3] || a[2] != a[4])) offChanged++ }
           printf "%d grid rows below the poll, %d changed later; %d polls'"'"' rows changed in the run after\n",
                  length(seen), changed + 0, offChanged + 0 }' rows.txt | tee summary.txt
grep -q ', 0 changed later' summary.txt || fail "MRTG changed a row the collector takes as settled"
# A row off the grid (a poll) stays for the run after it, as the poll before, and is then gone:
# averaged into the grid row it falls in.
kept=$(awk '$3 % 300 != 0 { runs[$3]++ } END { for (s in runs) if (runs[s] > 2) n++; print n + 0 }' rows.txt)
echo "rows off the grid kept by more than two runs: $kept"
[ "$kept" = 0 ] || fail "MRTG kept a poll's row longer than the collector assumes"

# The settled 5-minute rows MRTG wrote: a grid row below the poll whose next row is 300 s older.
awk 'NR > 1 && $1 == run && prevStamp % 300 == 0 && prevStamp < top && prevStamp - $3 == 300 && prevStamp > '"$((t0 + 300))"' {
        print prevStamp, prevIn, prevOut }
     { run = $1; top = $2; prevStamp = $3; prevIn = $4; prevOut = $5 }' rows.txt | sort -u > truth.txt
echo "settled 5-minute rows MRTG wrote: $(wc -l < truth.txt)"

# The device's bytes per day, and the archive's.
device_days() {
    awk -v t0=$t0 -v seed="$seed" -v days="$days" "$rates_awk"'
    BEGIN { for (d = 1; d < days + 0; d++) { i = 0; o = 0
        for (k = d * 288; k < (d + 1) * 288; k++) { i += rin(k) * 300; o += rout(k) * 300 }
        printf "%d %.0f %.0f\n", t0 + d * 86400, i, o } }'
}
device_days > device.txt
archive_days() {
    local d a b
    for ((d = 1; d < days; d++)); do
        a=$((t0 + d * 86400)); b=$((a + 86400))
        sqlite3 "$1" "SELECT $a, coalesce(sum(in_rate * (min(end_time, $b) - max(start_time, $a))), 0),
            coalesce(sum(out_rate * (min(end_time, $b) - max(start_time, $a))), 0)
            FROM stretch WHERE end_time > $a AND start_time < $b" | tr '|' ' '
    done
}

for a in a6 a24 a49 gap; do
    sqlite3 "$a.db" "SELECT end_time, in_rate, out_rate FROM stretch
        WHERE end_time - start_time = 300 AND end_time > $((t0 + 300)) ORDER BY 1" | tr '|' ' ' | sort -u > "$a.rows"
    # Stretches that meet end to start: nothing covered twice, no hole.
    holes=$(sqlite3 "$a.db" "SELECT count(*) FROM (SELECT start_time, lag(end_time) OVER (ORDER BY end_time) AS prev FROM stretch)
        WHERE prev IS NOT NULL AND prev != start_time")
    [ "$holes" = 0 ] || fail "$a: $holes stretches do not meet the one before"
    longest=$(sqlite3 "$a.db" "SELECT max(end_time - start_time) FROM stretch WHERE end_time > $((t0 + 300))")
    archive_days "$a.db" > "$a.days"
    worst=$(paste device.txt "$a.days" | awk '{ for (j = 2; j <= 3; j++) { e = ($(j + 3) - $j) / $j; if (e < 0) e = -e; if (e > w) w = e } } END { printf "%.6f", w * 100 }')
    echo "$a: $(wc -l < "$a.rows") 5-minute rows, longest stretch $longest s, worst day off the device by $worst %"
    if [ "$a" = gap ]; then
        ((longest > 300)) || fail "gap: no coarse rows after 84 hours without a collection"
        # Never invented: every stretch is a row MRTG wrote (its stamp and rates) in a kept log.
        cat kept/*.log | awk 'NF >= 5 { print $1, $2, $3 }' | sort -u > written.txt
        sqlite3 "$a.db" "SELECT end_time, in_rate, out_rate FROM stretch" | tr '|' ' ' | sort -u > gap.all
        invented=$(comm -23 gap.all written.txt | wc -l)
        [ "$invented" = 0 ] || fail "gap: $invented stretches MRTG never wrote"
        # Coarse rows keep the totals as MRTG's averages do; report, bounded loosely.
        awk -v w="$worst" 'BEGIN { exit !(w < 1) }' || fail "gap: a day off the device by $worst %"
    else
        cmp -s "$a.rows" truth.txt || { fail "$a: the 5-minute rows differ from MRTG's settled rows";
            diff "$a.rows" truth.txt | head -5 >&2; }
        ((longest == 300)) || fail "$a: a stretch of $longest s: rows were lost to averaging"
        awk -v w="$worst" 'BEGIN { exit !(w <= 0.01) }' || fail "$a: a day off the device by $worst %"
    fi
done

[ "$failures" = 0 ] && echo "archive against MRTG: passed ($polls polls)"
exit "$failures"
