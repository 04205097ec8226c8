#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds with warnings as errors, and runs every test through CTest;
# then builds the tests again under AddressSanitizer and UndefinedBehaviorSanitizer in a separate
# folder and runs them there. Any sanitizer report fails its test.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$repo/scripts/install-deps.sh"
bash "$repo/scripts/build.sh" -DGRAFIKI_WERROR=ON
(
    cd "${GRAFIKI_BUILD_DIR:-$repo/build}"
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 -j "$(nproc)"
)

# A debug build: quicker to compile than an optimised one, and every line shows in a report.
asan_build="${GRAFIKI_ASAN_BUILD_DIR:-$repo/build-asan}"
GRAFIKI_BUILD_DIR="$asan_build" GRAFIKI_BUILD_TYPE=Debug \
    bash "$repo/scripts/build.sh" -DGRAFIKI_WERROR=ON -DGRAFIKI_SANITIZE=ON
# Every report stops its test with a stack trace; leaks are checked at exit. No report is
# suppressed: none comes from the system libraries on Debian 12 either.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:print_stacktrace=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="print_suppressions=0"
cd "$asan_build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 -j "$(nproc)"
