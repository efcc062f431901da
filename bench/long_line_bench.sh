#!/usr/bin/env bash
# A file with no line break at all is one line, however big: the run must stay linear in time
# and hold little more than that one line in memory. Times rodozez-sum over such files of
# MEGABYTES/4, MEGABYTES/2 and MEGABYTES (256 by default) with three kinds of content:
#   blanks      nothing but spaces: no field at all
#   one-field   nothing but digits: one giant field (fewer than four fields, so skipped)
#   fields      MRTG entries separated by blanks only: one line of millions of short fields
#   lf-log      an MRTG log with bare line feeds (which end lines too): many short lines
#
#   bench/long_line_bench.sh [MEGABYTES]
set -eu # no pipefail: `yes` and `tr` end by SIGPIPE when `head` has enough
cd "$(dirname "$0")/.."

megabytes=${1:-256}
cmake --preset release >/dev/null
cmake --build --preset release -j 2 --target rodozez-sum >/dev/null
sum=build/release/cli/rodozez-sum

folder=$(mktemp -d "${TMPDIR:-/tmp}/rodozez-long-line-XXXXXX")
trap 'rm -rf "$folder"' EXIT
file=$folder/long.log

make_file() { # kind bytes
    case $1 in
    blanks) head -c "$2" /dev/zero | tr '\0' ' ' >"$file" ;;
    one-field) head -c "$2" /dev/zero | tr '\0' '7' >"$file" ;;
    fields) yes "1700000000 12345 67890 23456 78901" | tr '\n' ' ' | head -c "$2" >"$file" ;;
    lf-log) yes "1700000000 12345 67890 23456 78901" | head -c "$2" >"$file" ;;
    esac
}

printf '%-10s %8s %9s %12s %10s %s\n' kind MB seconds "peak KB" "peak/size" "exit"
for kind in blanks one-field fields lf-log; do
    for part in 4 2 1; do
        bytes=$((megabytes * 1024 * 1024 / part))
        make_file "$kind" "$bytes"
        status=0
        /usr/bin/time -f "%e %M" -o "$folder/time" "$sum" "$file" >/dev/null 2>"$folder/err" ||
            status=$?
        read -r seconds peak < <(tail -n 1 "$folder/time")
        ratio=$(awk -v p="$peak" -v b="$bytes" 'BEGIN { printf "%.2f", p * 1024 / b }')
        printf '%-10s %8d %9s %12s %10s %s\n' "$kind" $((bytes / 1024 / 1024)) "$seconds" "$peak" \
            "$ratio" "$status $(head -c 80 "$folder/err" | tr '\n' ' ')"
    done
done
