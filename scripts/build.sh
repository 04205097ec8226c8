#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds into <repo>/build; extra arguments go to CMake's configure step.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GRAFIKI_BUILD_DIR:-$repo/build}"
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${GRAFIKI_BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
cmake --build "$build"
