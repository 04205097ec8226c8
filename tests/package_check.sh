#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package from a build (cpack -G DEB) and lets Debian's own checker judge it:
# any error or warning lintian prints fails the check. Usage: tests/package_check.sh BUILD_DIR
set -euo pipefail
build="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
(cd "$build" && cpack -G DEB -B "$tmp" >"$tmp/cpack.log" 2>&1) || {
    cat "$tmp/cpack.log"
    echo "FAIL: cpack -G DEB"
    exit 1
}
deb="$(find "$tmp" -maxdepth 1 -name 'grafiki_*.deb' -print -quit)"
[ -n "$deb" ] || { echo "FAIL: cpack made no .deb"; exit 1; }
# lintian's tags go to standard output; its grumble about running as root goes to the other.
lintian "$deb" >"$tmp/lintian.txt" 2>"$tmp/lintian.err" || true
if [ -s "$tmp/lintian.txt" ] || grep -qv 'running with root privileges' "$tmp/lintian.err"; then
    cat "$tmp/lintian.txt" "$tmp/lintian.err"
    echo "FAIL: lintian on $(basename "$deb")"
    exit 1
fi
echo "lintian: $(basename "$deb") is clean"
