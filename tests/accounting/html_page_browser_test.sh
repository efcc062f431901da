#!/usr/bin/env bash
# The web page as a browser shows it: writes the sample page (html_page_sample, whose figures
# are listed below), or with --program a page rodozez-sum writes of a log made here (its
# figures taken from the CSV of the same summary), has tidy check its markup (no error, no
# warning), then lets headless
# Chromium lay it out in a narrow and a wide window (the page no wider than either) and reads back where each bar of the
# chart was drawn: every bar stands on one baseline, in left of out within a period and the
# periods in order, its height in proportion to its bytes, and its title giving those bytes.
#
#   html_page_browser_test.sh PATH/TO/html_page_sample
#   html_page_browser_test.sh --program PATH/TO/rodozez-sum
set -euo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ "$1" = --program ]; then
    # Twelve days of 5-minute entries, their rates changing from day to day, newest first.
    awk 'BEGIN {
        newest = 1773187200
        print newest, 1, 1
        for (t = newest; t > newest - 12 * 86400; t -= 300) {
            day = int(t / 86400)
            print t, 1000 + day % 5 * 700, 4000 - day % 3 * 1500, 5000, 9000
        }
    }' >"$work/router_2.log"
    options=(--summary --by day --start 2026-03-01 --percentile 95 "$work/router_2.log")
    SOURCE_DATE_EPOCH=1773190800 "$2" "${options[@]}" --format html >"$work/page.html"
    expected=$("$2" "${options[@]}" --format csv |
        awk -F, 'NR > 1 { printf "in %s\nout %s\n", $4, $5 }')$'\n'
else
    "$1" "$work/page.html"
fi

if ! tidy -q -e "$work/page.html" 2>"$work/tidy.txt"; then
    echo "tidy finds fault with the page:" >&2
    cat "$work/tidy.txt" >&2
    exit 1
fi

if [ "$1" != --program ]; then
    # The figures html_page_sample writes, in GiB, oldest month first.
    in_gib=(800 1200 400 1600 1000 200)
    out_gib=(300 600 900 100 500 50)
    expected=
    for i in "${!in_gib[@]}"; do
        expected+="in $((in_gib[i] << 30))"$'\n'"out $((out_gib[i] << 30))"$'\n'
    done
fi

# The page itself has no script; a copy gets one that writes each bar's box where --dump-dom
# shows it.
sed 's|</body>|<script>\
const lines = [];\
for (const bar of document.querySelectorAll("svg.bars rect")) {\
  const box = bar.getBoundingClientRect();\
  lines.push([bar.getAttribute("class"), bar.querySelector("title").textContent,\
    box.left.toFixed(2), box.right.toFixed(2), box.bottom.toFixed(2), box.height.toFixed(2)].join("\|"));\
}\
lines.push(["page", document.documentElement.scrollWidth, window.innerWidth].join("\|"));\
const pre = document.createElement("pre");\
pre.id = "layout";\
pre.textContent = "\\n" + lines.join("\\n") + "\\n";\
document.body.appendChild(pre);\
</script></body>|' "$work/page.html" >"$work/probe.html"

# Chromium keeps a window at least 500 px wide; a phone of 390 px fares like it, or better.
for size in 500,900 1280,900; do
    chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --user-data-dir="$work/profile" --window-size="$size" \
        --dump-dom "file://$work/probe.html" 2>"$work/chromium.txt" >"$work/dom.html" || {
        cat "$work/chromium.txt" >&2
        exit 1
    }
    awk '/<pre id="layout">/ { on = 1; next } /<\/pre>/ { on = 0 } on' "$work/dom.html" \
        >"$work/layout.txt"
    # class|title|left|right|bottom|height; the bytes are the digits of the title's figure.
    awk -F'|' -v expected="$expected" -v size="$size" '
        function fail(why) { print "at " size ": " why > "/dev/stderr"; bad = 1; exit 1 }
        $1 == "page" && NF == 3 {
            if ($2 > $3) fail("the page is " $2 " px wide in a window of " $3)
            next
        }
        NF == 6 {
            n++
            kind[n] = $1 == "bar-in" ? "in" : ($1 == "bar-out" ? "out" : "?")
            figure = $2; sub(/^[^:]*: /, "", figure); sub(/ bytes.*/, "", figure)
            gsub(/[^0-9]/, "", figure)
            bytes[n] = figure + 0; left[n] = $3; right[n] = $4; bottom[n] = $5; height[n] = $6
            got = got kind[n] " " figure "\n"
            if (bytes[n] > top) { top = bytes[n]; tallest = height[n] }
        }
        END {
            if (bad) exit 1
            if (got != expected) fail("bars and their figures:\n" got "expected:\n" expected)
            if (tallest < 40) fail("the tallest bar is only " tallest " px high")
            for (i = 1; i <= n; i++) {
                if (bottom[i] - bottom[1] > 0.5 || bottom[1] - bottom[i] > 0.5)
                    fail("bar " i " stands at " bottom[i] ", bar 1 at " bottom[1])
                want = bytes[i] / top * tallest
                if (height[i] - want > 1 || want - height[i] > 1)
                    fail("bar " i " is " height[i] " px high, its bytes say " want)
                if (i > 1 && left[i] < right[i - 1] - 0.5)
                    fail("bar " i " begins at " left[i] ", left of bar " i - 1 "s end " right[i - 1])
                if (right[i] <= left[i]) fail("bar " i " has no width")
            }
            printf "at %s: %d bars on one baseline, heights in proportion (tallest %.1f px)\n", \
                size, n, tallest
        }' "$work/layout.txt"
done
