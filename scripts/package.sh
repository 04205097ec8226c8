#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the program in Release and makes its Debian package (cpack -G DEB) in build-package/
# (or $GRAFIKI_PACKAGE_BUILD_DIR); prints the path of the .deb on the last line.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$repo/scripts/install-deps.sh"
build="${GRAFIKI_PACKAGE_BUILD_DIR:-$repo/build-package}"
# Only what is installed is built: installing does not wait for the tests and benchmarks.
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" --target Project1 grafiki_icons grafiki_docs
out="$build/deb"
rm -rf "$out"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb="$(find "$out" -maxdepth 1 -name 'grafiki_*.deb' -print -quit)"
[ -n "$deb" ] || { echo "package.sh: cpack made no .deb" >&2; exit 1; }
echo "$deb"
