#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds a fuzz target with clang (libFuzzer, ASan, UBSan) into build-fuzz and runs it on its saved
# corpus for the given number of seconds (default 60): the report template reader, or the CSV
# reader with GRAFIKI_FUZZ_TARGET=csv, the typed formulas with GRAFIKI_FUZZ_TARGET=expression, or
# the fitter with GRAFIKI_FUZZ_TARGET=fit.
# New inputs go to a scratch corpus in the build folder; crashes land in build-fuzz/crashes/.
# Usage: scripts/fuzz.sh [seconds] [extra libFuzzer options...]
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GRAFIKI_FUZZ_BUILD_DIR:-$repo/build-fuzz}"
seconds="${1:-60}"
shift || true
bash "$repo/scripts/install-deps.sh" clang libclang-rt-14-dev
CXX=clang++ cmake -S "$repo/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
target="${GRAFIKI_FUZZ_TARGET:-report_template}"
cmake --build "$build" --target "fuzz_$target"
mkdir -p "$build/corpus-$target" "$build/crashes"
# The saved corpus is read but only the scratch corpus grows; merge finds back into
# fuzz/corpus/<target> by hand (libFuzzer -merge=1) when they are worth keeping.
# An input may take at most this many seconds; a typed formula of any size compiles far faster.
timeout=10
[ "$target" = expression ] && timeout=3
# A fit stops at its iteration limit; a few seconds is far beyond what one takes on 64 points.
[ "$target" = fit ] && timeout=5
dict=()
[ -f "$repo/fuzz/$target.dict" ] && dict=(-dict="$repo/fuzz/$target.dict")
"$build/fuzz_$target" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 \
    -max_len=65536 "${dict[@]}" -artifact_prefix="$build/crashes/" \
    -print_final_stats=1 "$@" \
    "$build/corpus-$target" "$repo/fuzz/corpus/$target"
