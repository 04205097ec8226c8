#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmark program in Release and runs it; the table at the end puts every figure
# beside its baseline from the same run. Extra arguments go to the benchmark program
# (for example --benchmark_filter=Replot or --benchmark_repetitions=3).
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# gnuplot is the peer the bitmap export is measured against.
bash "$repo/scripts/install-deps.sh" gnuplot-nox
build="${GRAFIKI_BENCH_BUILD_DIR:-$repo/build-release}"
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# Only the benchmark program and the programs it starts, not the tests.
cmake --build "$build" --target bench_grafiki
# The server's figures need a server: a throw-away one, stopped when the run ends.
export GRAFIKI_TEST_PG="$build/pg-server" PGPASSFILE="$build/pg-server/pgpass"
bash "$repo/scripts/pg-server.sh" start "$GRAFIKI_TEST_PG"
trap 'bash "$repo/scripts/pg-server.sh" stop "$GRAFIKI_TEST_PG"' EXIT
cd "$(mktemp -d)"
QT_QPA_PLATFORM=offscreen "$build/bench/bench_grafiki" "$@"
