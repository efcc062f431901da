#!/usr/bin/env bash
# Installs what is missing, checks the layout, builds and runs every test: the Debug build with
# warnings as errors, the archive against the real MRTG included, then the suite but that again
# under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer, then the Qt-free parts
# built for Windows and tested under wine, then the core with the fast path's scalar branches,
# then the Debian package built, installed, checked and removed, then a short pass of every fuzz
# target.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen

# The layout is clang-format's, so a review never has to discuss it.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "== format"
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
fi

jobs=$(nproc)

for preset in dev asan; do
    echo "== $preset build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    echo "== $preset tests"
    ctest --preset "$preset" -j "$jobs" -LE mrtg
    # The archive against the real MRTG (label mrtg: four simulated days of MRTG runs, a few
    # minutes of one core, nearly all of it MRTG's) once, in the Debug build: the collector's own
    # tests already run it under the sanitizers.
    if [ "$preset" = dev ]; then
        ctest --preset dev -L mrtg
    fi
done

# The core and the Qt-free rules for Windows, cross-built with mingw-w64 and run under wine, in a
# wine prefix of the build's own (build/windows/wineprefix).
echo "== windows build"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
echo "== windows tests"
ctest --preset windows -j "$jobs"

# The core again with the fast path's scalar branches in place of SSE2, as a machine without
# SSE2 builds it; Qt-free, so it costs little.
echo "== portable build"
cmake --preset portable >/dev/null
cmake --build --preset portable -j "$jobs"
echo "== portable tests"
ctest --preset portable -j "$jobs"

echo "== package"
scripts/check-package.sh

# A short fuzzing pass: every target replays its seed corpus (fixed findings included) and fuzzes
# for a few seconds, so a crash found later fails here at once.
echo "== fuzz"
fuzz/run-fuzzers.sh 5
