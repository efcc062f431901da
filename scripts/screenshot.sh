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
#
# Every step either works or stops the script with a message that names it and a status other
# than 0: a window that does not appear, a program that ends early, a picture that is not saved
# or shows nothing.
set -eEuo pipefail

fail() {
    echo "screenshot.sh: $*" >&2
    exit 1
}
# A command that fails under `set -e` ends the script; this says which one, where `set -e` alone
# would end it without a word (a timeout in a command substitution did, once).
trap 'echo "screenshot.sh: line $LINENO: \"$BASH_COMMAND\" failed with status $?" >&2' ERR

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
# The program on this display, whatever platform the caller's shell names: with the offscreen
# platform that headless tests use (QT_QPA_PLATFORM=offscreen), it drew its windows nowhere, the
# script waited for a window that never came, and ended without a word or a picture.
export QT_QPA_PLATFORM=xcb
unset QT_SCALE_FACTOR

build/dev/ui/rodozez 2>"$work/rodozez.err" &
app_pid=$!

# Waits for a visible window whose title matches, and prints its id. The first start of the
# program on a busy machine can take many seconds (the main window once took over 20); a program
# that has ended is reported at once, with what it wrote.
window() {
    local id waited=0
    while :; do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1) || true
        [ -n "$id" ] && break
        if ! kill -0 "$app_pid" 2>/dev/null; then
            cat "$work/rodozez.err" >&2
            fail "rodozez ended before a window titled '$1' appeared"
        fi
        [ "$waited" -lt 600 ] || fail "no window titled '$1' appeared within 60 s"
        sleep 0.1
        waited=$((waited + 1))
    done
    echo "$id"
}

# Gives the window ID the keyboard; a window that never takes it stops the script.
focus() { timeout 20 xdotool windowfocus --sync "$1" || fail "window $1 did not take the focus"; }

# Saves the screen's GEOMETRY (WxH+X+Y) to FILE once two grabs half a second apart are alike, so
# that the window has painted what it was asked (new results, a tool tip) before the picture is
# kept; then checks that the file is a picture of that size with more than a few colours.
picture() {
    local file=$1 geometry=$2 tries=0
    local previous=$work/previous.png current=$work/current.png
    import -window root -crop "$geometry" +repage "$previous"
    while :; do
        sleep 0.5
        import -window root -crop "$geometry" +repage "$current"
        [ "$(compare -metric AE "$previous" "$current" null: 2>&1 || true)" = 0 ] && break
        tries=$((tries + 1))
        [ "$tries" -lt 40 ] || fail "the window kept changing for 20 s: no picture for $file"
        mv "$current" "$previous"
    done
    mkdir -p "$(dirname "$file")"
    mv "$current" "$file"
    local size colours
    size=$(identify -format '%wx%h' "$file") || fail "$file is no picture"
    [ "$size" = "${geometry%%+*}" ] || fail "$file is $size, not ${geometry%%+*}"
    colours=$(identify -format '%k' "$file")
    [ "$colours" -gt 16 ] || fail "$file has only $colours colours: the window shows nothing"
    echo "Saved $file"
}

main=$(window '^Rodozez Ver 1\.0$')
focus "$main"
xdotool key --window "$main" alt+l
sleep 0.5
xdotool key o

open=$(window '^Open$')
focus "$open"
xdotool key ctrl+a
xdotool type --delay 10 "$log"
xdotool key Return

dates=$(window '^Enter START and END date for pharsing$')
focus "$dates"
xdotool key space # "Continue >>" has the focus at the first showing

# Answer an error box, if the run ended in one, after the picture: it shows what the user saw.
picture "$out" "$(xdotool getwindowgeometry "$main" |
    awk '/Position/ {split($2, p, ","); x = p[1]; y = p[2]}
         /Geometry/ {print $2 "+" x "+" y}')"

if box=$(timeout 1 xdotool search --onlyvisible --name '^rodozez$' | head -n1) && [ -n "$box" ]; then
    echo "The run ended in an error box"
    focus "$box"
    xdotool key Return
    sleep 0.5
fi

# Log > Summary: the two logs' last month by day, as the window first shows it.
focus "$main"
xdotool key --window "$main" alt+l
sleep 0.5
xdotool key s
open=$(window '^Open$')
focus "$open"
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
# The pointer on the in bar of the 9th day, a Monday: its figure shows in the tool tip. The bar
# is found by the in colour of the uplink under the pointer, so that a change of the chart's
# layout cannot leave the pointer between two bars.
eval "$(xdotool getwindowgeometry --shell "$summary")"
picture "$work/summary-before.png" "${WIDTH}x${HEIGHT}+$X+$Y" >/dev/null
bar_x=$(convert "$work/summary-before.png" -crop 60x1+290+330 +repage txt:- |
    awk -F'[,:]' 'tolower($0) ~ /#4e79a7/ {print $1 + 290; exit}')
[ -n "$bar_x" ] || fail "no bar of the uplink's in colour on the 9th day in the summary window"
xdotool mousemove --sync $((X + bar_x + 4)) $((Y + 330))
sleep 0.3
xdotool mousemove --sync $((X + bar_x + 6)) $((Y + 332))
picture "$summary_out" "${WIDTH}x${HEIGHT}+$X+$Y"

# The billing view, set from the keyboard: three billing months from the 15th, the two logs as
# one bill, with the 95th percentile. The oldest month lies in MRTG's daily rows, so its rates
# carry their bound. The window as wide as it first opens.
xdotool mousemove --sync $((X + WIDTH - 20)) $((Y + 60))
focus "$summary"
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
sleep 0.5
picture "$billing_out" "${WIDTH}x${HEIGHT}+$X+$Y"

# Log > Exit ends the program with exit code 0, the summary window still open.
focus "$main"
xdotool key alt+l
sleep 0.5
xdotool key e
status=0
wait "$app_pid" || status=$?
app_pid=
echo "rodozez exited with $status"
[ "$status" -eq 0 ] || fail "rodozez exited with $status"

# The summary's web page, as a browser draws it, beside the window's pictures.
scripts/page-screenshot.sh "${out%.png}-page.png"
exit "$status"
