#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and starts the program in the current working directory,
# which is where it keeps its database, report template, tune and backups.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$repo/scripts/install-deps.sh"
bash "$repo/scripts/build.sh"
# The report template the program reads; a template already there is the user's and stays.
if [ ! -e Data/Source.doc ]; then mkdir -p Data && cp "$repo/Data/Source.doc" Data/Source.doc; fi
exec "${GRAFIKI_BUILD_DIR:-$repo/build}/Project1"
