#!/usr/bin/env bash
# Builds the report template fuzz target with clang (libFuzzer, ASan, UBSan) into build-fuzz and
# runs it on the saved corpus for the given number of seconds (default 60).
# New inputs go to a scratch corpus in the build folder; crashes land in build-fuzz/crashes/.
# Usage: scripts/fuzz.sh [seconds] [extra libFuzzer options...]
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GRAFIKI_FUZZ_BUILD_DIR:-$repo/build-fuzz}"
seconds="${1:-60}"
shift || true
bash "$repo/scripts/install-deps.sh" clang libclang-rt-14-dev
CXX=clang++ cmake -S "$repo/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target fuzz_report_template
mkdir -p "$build/corpus" "$build/crashes"
# The saved corpus is read but only the scratch corpus grows; merge finds back into
# fuzz/corpus/report_template by hand (libFuzzer -merge=1) when they are worth keeping.
"$build/fuzz_report_template" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -dict="$repo/fuzz/report_template.dict" -artifact_prefix="$build/crashes/" \
    -print_final_stats=1 "$@" \
    "$build/corpus" "$repo/fuzz/corpus/report_template"
