#!/usr/bin/env bash
# Builds the Debian package from the release preset, has lintian check it (any error fails),
# installs it as a user would (apt-get install ./FILE.deb), checks what it installed (rodozez-sum
# --version and a report, the desktop entry, the AppStream metainfo, the icons, the manual pages,
# the copyright file and the changelog), and removes it again.
# Needs root or sudo; refuses to touch a rodozez package that was installed before.
set -euo pipefail
cd "$(dirname "$0")/.."

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=300)

installed() { dpkg-query -W -f='${Status}' rodozez 2>/dev/null | grep -q "install ok installed"; }
if installed; then
    echo "check-package: a rodozez package is already installed; remove it first" >&2
    exit 1
fi

cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
rm -f build/release/rodozez_*.deb
(cd build/release && cpack -G DEB >/dev/null)
deb=$(echo build/release/rodozez_*.deb)
[ -f "$deb" ] || { echo "check-package: cpack made no package" >&2; exit 1; }
echo "Built $deb"
dpkg-deb --field "$deb" Depends

# Debian's own checks: errors fail the package, warnings and notes are shown.
if ! lintian --fail-on error --display-info "$deb"; then
    echo "check-package: lintian reports errors" >&2
    exit 1
fi

work=$(mktemp -d)
cleanup() {
    rm -rf "$work"
    if installed; then "${apt[@]}" purge rodozez >/dev/null; fi
}
trap cleanup EXIT

"${apt[@]}" install --no-install-recommends "./$deb" >/dev/null
status=0
check() {
    if "$@" >"$work/out" 2>&1; then
        echo "ok:     $*"
    else
        echo "FAILED: $*"
        sed 's/^/    /' "$work/out"
        status=1
    fi
}

check test -x /usr/bin/rodozez
check test "$(/usr/bin/rodozez-sum --version)" = "rodozez-sum $(sed -n 's/^project(Rodozez VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
printf '1000000300 1 2\r\n1000000300 10 20 0 0\r\n1000000000 1234 567 0 0\r\n' >"$work/sample.log"
check grep -qx 'Incoming  : 370200 (361.5234KB, 0.35MB, 0.0GB)' \
    <(LC_ALL=C /usr/bin/rodozez-sum "$work/sample.log")
check desktop-file-validate /usr/share/applications/rodozez.desktop
# Named after the AppStream ID the build was given.
metainfo=$(dpkg -L rodozez | grep '^/usr/share/metainfo/.*\.metainfo\.xml$' || true)
check test -s "$metainfo"
check appstreamcli validate --no-net "$metainfo"
check test -s /usr/share/doc/rodozez/copyright
check test -s /usr/share/doc/rodozez/changelog.Debian.gz
for size in 48 256; do
    check test -s "/usr/share/icons/hicolor/${size}x${size}/apps/rodozez.png"
done
# The pages must be there and render without a single groff warning.
renders_cleanly() { [ -z "$(MANWIDTH=80 man --warnings -l "$1" 2>&1 >/dev/null)" ]; }
for page in /usr/share/man/man1/rodozez-sum.1.gz /usr/share/man/man1/rodozez.1.gz; do
    check test -s "$page"
    check man -l "$page"
    check renders_cleanly "$page"
done

"${apt[@]}" purge rodozez >/dev/null
check test ! -e /usr/bin/rodozez-sum
exit "$status"
