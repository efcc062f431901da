#!/usr/bin/env bash
# Builds the program, starts it on a virtual X display, runs Log > Open on a sample log by
# pressing the keys a user would (xdotool), and saves a picture of the main window. Then runs
# Log > Summary on two real-size MRTG logs made here and saves a picture of the summary window,
# with the pointer resting on a bar, next to the first (OUT-summary.png); then the same logs as one
# bill, by month from the 15th with the 95th percentile (OUT-billing.png); last, pictures of the
# summary's web page (OUT-page.png, OUT-page-narrow.png; see page-screenshot.sh).
#
#   scripts/screenshot.sh [LOG_FILE] [OUT.png]
#
# Without LOG_FILE a small log is made whose entries fall in the range the date dialog offers
# at its first use (2001-05-14 22:37:24 to 22:37:34 UTC), so the report has entry lines.
set -euo pipefail

log=${1:+$(realpath -m "$1")}
out=$(realpath -m "${2:-$(dirname "$0")/../build/screenshot.png}")
summary_out=${out%.png}-summary.png
billing_out=${out%.png}-billing.png
cd "$(dirname "$0")/.."

missing=()
command -v xvfb-run >/dev/null || missing+=(xvfb xauth)
command -v xdotool >/dev/null || missing+=(xdotool)
command -v import >/dev/null || missing+=(imagemagick)
if [ ${#missing[@]} -gt 0 ]; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
fi

# Build, then run the rest again on a virtual display of its own (xvfb-run picks a free one).
if [ -z "${RODOZEZ_SCREENSHOT_DISPLAY:-}" ]; then
    cmake --preset dev >/dev/null
    cmake --build --preset dev -j2 --target rodozez
    exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" \
        env RODOZEZ_SCREENSHOT_DISPLAY=1 "$PWD/scripts/screenshot.sh" "$log" "$out"
fi

work=$(mktemp -d)
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

if [ -z "$log" ]; then
    log=$work/router-port2.log
    {
        printf '989879900 593404563 2766106699\r\n'
        printf '989879900 3840025 3740838 3840025 3740838\r\n'
        for t in 989879854 989879852 989879849 989879847 989879844 989879843; do
            printf '%d %d %d %d %d\r\n' "$t" $((t % 9000 + 1000)) $((t % 7000 + 500)) 0 0
        done
    } >"$log"
fi

# A log as MRTG keeps it, 2,537 lines: its first line, then 600 entries 5 minutes apart, 600
# half hours, 600 two hours and 736 days, newest first, up to 2026-12-01 00:00 UTC. The rates
# of a busy office link: high in working hours, lower at night and at weekends.
summary_log=$work/core-uplink.log
uplink_log() {
    awk -v seed="$1" -v scale="$2" -v newest="$3" 'BEGIN {
    srand(seed); t = newest; pi = atan2(0, -1)
    printf "%d 918273645546 726354819203\n", t
    split("300 1800 7200 86400", step, " "); split("600 600 600 736", count, " ")
    for (s = 1; s <= 4; s++) for (i = 0; i < count[s]; i++) {
        mid = t - step[s] / 2; hour = (mid % 86400) / 3600; weekday = int(mid / 86400 + 4) % 7
        if (step[s] >= 86400) day = 0.45
        else { day = sin(pi * (hour - 6) / 14); if (day < 0) day = 0; day = 0.15 + 0.85 * day }
        if (weekday == 0 || weekday == 6) day *= 0.4
        in_rate = int(52000000 * scale * day * (0.85 + 0.3 * rand()))
        out_rate = int(21000000 * scale * day * (0.85 + 0.3 * rand()))
        printf "%d %d %d %d %d\n", t, in_rate, out_rate, in_rate * 1.6, out_rate * 1.7
        t -= step[s]
    }
}'
}
uplink_log 7 1 1796083200 >"$summary_log"
# A second, smaller link whose log stops four days earlier: the summary shows both, and their sum.
uplink_log 11 0.45 1795737600 >"$work/branch-office.log"

# The summary's remembered choices go to a folder of this run's own.
export XDG_CONFIG_HOME=$work/config

build/dev/ui/rodozez &
app_pid=$!

# Waits for a visible window whose title matches, and prints its id.
window() { timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -n1; }

main=$(window '^Rodozez Ver 1\.0$')
xdotool windowfocus --sync "$main"
xdotool key --window "$main" alt+l
sleep 0.5
xdotool key o

open=$(window '^Open$')
xdotool windowfocus --sync "$open"
xdotool key ctrl+a
xdotool type --delay 10 "$log"
xdotool key Return

dates=$(window '^Enter START and END date for pharsing$')
xdotool windowfocus --sync "$dates"
xdotool key space # "Continue >>" has the focus at the first showing

sleep 1
# Answer an error box, if the run ended in one, after the picture: it shows what the user saw.
mkdir -p "$(dirname "$out")"
import -window root -crop "$(xdotool getwindowgeometry "$main" |
    awk '/Position/ {split($2, p, ","); x = p[1]; y = p[2]}
         /Geometry/ {print $2 "+" x "+" y}')" +repage "$out"
echo "Saved $out"

if box=$(timeout 1 xdotool search --onlyvisible --name '^rodozez$' | head -n1) && [ -n "$box" ]; then
    echo "The run ended in an error box"
    xdotool windowfocus --sync "$box"
    xdotool key Return
    sleep 0.5
fi

# Log > Summary: the two logs' last month by day, as the window first shows it.
xdotool windowfocus --sync "$main"
xdotool key --window "$main" alt+l
sleep 0.5
xdotool key s
open=$(window '^Open$')
xdotool windowfocus --sync "$open"
xdotool key ctrl+a
xdotool type --delay 10 "$work"
xdotool key Return
sleep 0.5
xdotool key ctrl+a
xdotool type --delay 10 '"core-uplink.log" "branch-office.log"'
xdotool key Return
summary=$(window '^Summary of 2 logs$')
xdotool windowsize --sync "$summary" 1040 740
xdotool windowmove --sync "$summary" 40 30
sleep 1.5
# The pointer on the in bar of the 9th day, a Monday: its figure shows in the tool tip.
eval "$(xdotool getwindowgeometry --shell "$summary")"
xdotool mousemove --sync $((X + 330)) $((Y + 200))
sleep 0.3
xdotool mousemove --sync $((X + 332)) $((Y + 202))
sleep 1.5
import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$summary_out"
echo "Saved $summary_out"

# The billing view, set from the keyboard: three billing months from the 15th, the two logs as
# one bill, with the 95th percentile. The oldest month lies in MRTG's daily rows, so its rates
# carry their bound. The window a little wider, as for a table of nine columns.
xdotool windowsize --sync "$summary" 1200 740
eval "$(xdotool getwindowgeometry --shell "$summary")"
xdotool mousemove --sync $((X + WIDTH - 20)) $((Y + 60))
xdotool windowfocus --sync "$summary"
xdotool key alt+f
xdotool type --delay 20 '8/15/2026'
xdotool key alt+t
xdotool type --delay 20 '11/14/2026'
xdotool key alt+b
xdotool key Home Down Down Down
xdotool key alt+d
xdotool key ctrl+a
xdotool type --delay 20 '15'
xdotool key Tab
xdotool key alt+p alt+m
sleep 2.5
import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$billing_out"
echo "Saved $billing_out"

# Log > Exit ends the program with exit code 0, the summary window still open.
xdotool windowfocus --sync "$main"
xdotool key alt+l
sleep 0.5
xdotool key e
status=0
wait "$app_pid" || status=$?
app_pid=
echo "rodozez exited with $status"

# The summary's web page, as a browser draws it, beside the window's pictures.
scripts/page-screenshot.sh "${out%.png}-page.png"
exit "$status"
