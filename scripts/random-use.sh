#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the random-use test into build-rand and runs one long seeded run of user actions.
# Usage: scripts/random-use.sh [seed] [steps]   (seed: random when not given; steps: 20000)
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GRAFIKI_RANDOM_BUILD_DIR:-$repo/build-rand}"
seed="${1:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}"
steps="${2:-20000}"
bash "$repo/scripts/install-deps.sh"
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${GRAFIKI_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build" --target tst_random_use
echo "random use: seed $seed, $steps actions"
start=$SECONDS
# QtTest stops a test function after 5 minutes unless told otherwise.
if QTEST_FUNCTION_TIMEOUT=86400000 QT_QPA_PLATFORM=offscreen GRAFIKI_RANDOM_SEED="$seed" GRAFIKI_RANDOM_STEPS="$steps" \
    "$build/tests/tst_random_use" -maxwarnings 0; then
  echo "random use passed: seed $seed, $steps actions, $((SECONDS - start)) s"
else
  echo "random use FAILED: seed $seed (the last actions are listed above)"
  echo "reproduce: GRAFIKI_RANDOM_SEED=$seed GRAFIKI_RANDOM_STEPS=$steps QT_QPA_PLATFORM=offscreen $build/tests/tst_random_use"
  echo "      or: scripts/random-use.sh $seed $steps"
  exit 1
fi
