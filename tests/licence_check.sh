#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file of the program names its licence in its first lines.
# Usage: tests/licence_check.sh SOURCE_DIR
set -euo pipefail
cd "$1"
missing=0
while IFS= read -r -d '' file; do
    if ! head -n 3 "$file" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later'; then
        echo "no SPDX line: $file"
        missing=$((missing + 1))
    fi
done < <(find . \( -path ./.git -o -path './build*' -o -path ./cmake/wrong-includes \) -prune -o -type f \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.in' -o -name '*.sh' -o -name '*.py' -o -name '*.cmake' \
    -o -name CMakeLists.txt \) -print0)
[ "$missing" -eq 0 ] || { echo "FAIL: $missing files without the licence line"; exit 1; }
echo "every source file names its licence"
