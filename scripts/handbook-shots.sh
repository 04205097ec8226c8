#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the handbook's pictures (docs/handbook/img/) from the program's window on a 1366×768 screen.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GRAFIKI_BUILD_DIR:-$repo/build}"
cmake -S "$repo" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target handbook_shots
mkdir -p "$repo/docs/handbook/img"
QT_QPA_PLATFORM="offscreen:configfile=$repo/tests/data/screen-1366x768.json" \
    "$build/tests/handbook_shots" "$repo/docs/handbook/img"
