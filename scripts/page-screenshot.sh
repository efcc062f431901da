#!/usr/bin/env bash
# Saves pictures of the summary's web page as headless Chromium draws it: a sample bill of six
# months with its 95th percentile, in a desktop window (OUT.png) and a narrow one
# (OUT-narrow.png), full height.
#
#   scripts/page-screenshot.sh [OUT.png]
set -euo pipefail

out=$(realpath -m "${1:-$(dirname "$0")/../build/page.png}")
narrow_out=${out%.png}-narrow.png
cd "$(dirname "$0")/.."

cmake --preset dev >/dev/null
cmake --build --preset dev -j2 --target html_page_sample

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/dev/tests/accounting/html_page_sample "$work/page.html"

shoot() { # SIZE FILE
    chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --hide-scrollbars --user-data-dir="$work/profile" --window-size="$1" \
        --screenshot="$2" "file://$work/page.html" 2>/dev/null
    echo "Saved $2"
}
shoot 1280,1700 "$out"
shoot 500,2400 "$narrow_out"
