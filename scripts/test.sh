#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test through CTest.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$repo/scripts/install-deps.sh"
bash "$repo/scripts/build.sh" -DGRAFIKI_WERROR=ON
cd "${GRAFIKI_BUILD_DIR:-$repo/build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300
