#!/usr/bin/env bash
# Saves pictures of the summary's web page as headless Chromium draws it: the page rodozez-sum
# writes of two made-up logs by day with their 95th percentile (the older days in 30-minute rows,
# so their bound stands above the percentile; one log named with markup), in a desktop window
# (OUT.png) and a narrow one (OUT-narrow.png), full height.
#
#   scripts/page-screenshot.sh [OUT.png]
set -euo pipefail

out=$(realpath -m "${1:-$(dirname "$0")/../build/page.png}")
narrow_out=${out%.png}-narrow.png
cd "$(dirname "$0")/.."

cmake --preset dev >/dev/null
cmake --build --preset dev -j2 --target rodozez-sum

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# MRTG's way: the newest two days every 5 minutes, then 30-minute averages with their maxima.
make_log() { # SEED FILE
    awk -v seed="$1" 'BEGIN {
        newest = 1773187200
        print newest, 1, 1
        for (t = newest; t > newest - 12 * 86400; t -= (t > newest - 2 * 86400 ? 300 : 1800)) {
            day = int(t / 86400); hour = int(t % 86400 / 3600)
            busy = hour >= 8 && hour < 20 ? 3 : 1
            in_rate = (400000 + (day * seed) % 5 * 150000) * busy
            out_rate = (250000 + (day + seed) % 3 * 90000) * busy
            print t, in_rate, out_rate, int(in_rate * 1.6), int(out_rate * 1.4)
        }
    }' >"$2"
}
make_log 3 "$work/router_2.log"
make_log 7 "$work/core <uplink> & \"transit\".log"
SOURCE_DATE_EPOCH=1773190800 build/dev/cli/rodozez-sum --summary --format html --by day \
    --start 2026-03-01 --percentile 95 "$work/router_2.log" \
    "$work/core <uplink> & \"transit\".log" >"$work/page.html"

shoot() { # SIZE FILE
    chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --hide-scrollbars --user-data-dir="$work/profile" --window-size="$1" \
        --screenshot="$2" "file://$work/page.html" 2>/dev/null ||
        { echo "page-screenshot.sh: chromium failed for $2" >&2; exit 1; }
    # A picture left from an earlier run would pass for this one's.
    [ "$2" -nt "$work/page.html" ] && [ -s "$2" ] ||
        { echo "page-screenshot.sh: no picture saved at $2" >&2; exit 1; }
    echo "Saved $2"
}
shoot 1280,2600 "$out"
shoot 500,4200 "$narrow_out"
