#!/usr/bin/env bash
# Builds the program, starts it on a virtual X display, runs Log > Open on a sample log by
# pressing the keys a user would (xdotool), and saves a picture of the main window.
#
#   scripts/screenshot.sh [LOG_FILE] [OUT.png]
#
# Without LOG_FILE a small log is made whose entries fall in the range the date dialog offers
# at its first use (2001-05-14 22:37:24 to 22:37:34 UTC), so the report has entry lines.
set -euo pipefail

log=${1:+$(realpath -m "$1")}
out=$(realpath -m "${2:-$(dirname "$0")/../build/screenshot.png}")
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
    exec xvfb-run -a -s "-screen 0 1024x640x24 -nolisten tcp" \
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

# Log > Exit ends the program with exit code 0.
xdotool windowfocus --sync "$main"
xdotool key alt+l
sleep 0.5
xdotool key e
status=0
wait "$app_pid" || status=$?
app_pid=
echo "rodozez exited with $status"
exit "$status"
