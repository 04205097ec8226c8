#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs a build into a temporary prefix and checks it as a desktop would use it: the files and
# nothing else, the menu entry and metainfo by their validators, the program's --version, --help and
# refusal without a display, and a start through the menu entry's --data-folder.
# Usage: tests/install_check.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build="$1"
source="$2"
version="$3"
id=org.example.grafiki
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

prefix="$tmp/usr"
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" || {
    cat "$tmp/install.log"
    echo "FAIL: cmake --install"
    exit 1
}

# Exactly these files, so that nothing of the build (tests, benchmarks, tools) slips in.
sizes=(16 22 24 32 48 64 128 256 512)
expected=(bin/grafiki share/grafiki/Data/Source.doc "share/applications/$id.desktop"
    "share/metainfo/$id.metainfo.xml" "share/icons/hicolor/scalable/apps/$id.svg"
    share/doc/grafiki/copyright share/doc/grafiki/changelog.gz share/man/man1/grafiki.1.gz)
for s in "${sizes[@]}"; do expected+=("share/icons/hicolor/${s}x${s}/apps/$id.png"); done
while IFS= read -r page; do expected+=("share/grafiki/handbook/${page#./}"); done < <(cd "$source/docs/handbook" && find . -type f)
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort) ||
    fail "installed files differ from the expected list (< expected, > installed)"

[ -x "$prefix/bin/grafiki" ] || fail "bin/grafiki is not executable"
cmp -s "$source/Data/Source.doc" "$prefix/share/grafiki/Data/Source.doc" || fail "installed template differs"
cmp -s "$source/resources/grafiki.svg" "$prefix/share/icons/hicolor/scalable/apps/$id.svg" || fail "SVG icon differs"
# Each PNG really is one, of its size: the width and height stand in the IHDR chunk.
for s in "${sizes[@]}"; do
    png="$prefix/share/icons/hicolor/${s}x${s}/apps/$id.png"
    [ -f "$png" ] || continue
    head="$(od -An -tx1 -N24 "$png" | tr -d ' \n')"
    [ "${head:0:16}" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
    [ "$((16#${head:32:8})) $((16#${head:40:8}))" = "$s $s" ] || fail "$png is not ${s}x${s}"
done

desktop="$prefix/share/applications/$id.desktop"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
grep -qx 'Exec=grafiki --data-folder' "$desktop" || fail "the entry does not start grafiki --data-folder"
grep -qx "Icon=$id" "$desktop" || fail "the entry's icon is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "metainfo names another entry"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo has no release $version"

# Without any display: the answers must come ahead of Qt's looking for one.
run_bare() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/grafiki" "$@" >"$tmp/out" 2>"$tmp/err"
}
code=0
run_bare --version || code=$?
[ "$code" -eq 0 ] || fail "--version exited with $code: $(cat "$tmp/err")"
[ "$(head -n 1 "$tmp/out")" = "Графики (Построение графиков), версия $version" ] || fail "--version printed: $(cat "$tmp/out")"
grep -q '^Лицензия GPL-3.0-or-later' "$tmp/out" || fail "--version names no licence: $(cat "$tmp/out")"
[ ! -s "$tmp/err" ] || fail "--version wrote to stderr: $(cat "$tmp/err")"

code=0
run_bare --help || code=$?
[ "$code" -eq 0 ] || fail "--help exited with $code: $(cat "$tmp/err")"
iconv -f UTF-8 -t UTF-8 "$tmp/out" >/dev/null || fail "--help is not UTF-8"
head -n1 "$tmp/out" | grep -qx 'Использование: grafiki \[ПАРАМЕТР\]' || fail "--help's first line: $(head -n1 "$tmp/out")"
grep -q -- '--data-folder  работать в своей папке данных' "$tmp/out" || fail "--help does not tell --data-folder"
[ ! -s "$tmp/err" ] || fail "--help wrote to stderr: $(cat "$tmp/err")"
# The manual page tells every option --help tells (roff writes a minus as \-).
man_text="$(zcat "$prefix/share/man/man1/grafiki.1.gz" | sed 's/\\-/-/g')"
for option in $(grep -oE -- '--?[a-z][a-z-]*' "$tmp/out" | sort -u); do
    grep -qF -- "$option" <<<"$man_text" || fail "the manual page does not tell $option"
done
zcat "$prefix/share/doc/grafiki/changelog.gz" | head -n1 | grep -q "^grafiki ($version)" ||
    fail "the changelog's last entry is not version $version"

code=0
run_bare --nonsense || code=$?
[ "$code" -eq 2 ] || fail "an unknown option exited with $code, not 2"
grep -qx 'grafiki: неизвестный параметр «--nonsense»' "$tmp/err" || fail "an unknown option said: $(cat "$tmp/err")"
[ ! -s "$tmp/out" ] || fail "an unknown option wrote to stdout"

# Starts of the real window, painted once offscreen, then quitting.
start() { # folder to start in, then the program's arguments
    local dir="$1"
    shift
    mkdir -p "$dir"
    (cd "$dir" && QT_QPA_PLATFORM=offscreen GRAFIKI_QUIT_AFTER_FIRST_PAINT=1 timeout 120 "$prefix/bin/grafiki" "$@")
}
export HOME="$tmp/home"
export XDG_DATA_HOME="$tmp/xdg/data"
mkdir -p "$HOME"
code=0
start "$tmp/menu" --data-folder || code=$?
[ "$code" -eq 0 ] || fail "the menu entry's start exited with $code"
cmp -s "$source/Data/Source.doc" "$XDG_DATA_HOME/grafiki/Data/Source.doc" || fail "the template was not copied into \$XDG_DATA_HOME/grafiki"
[ -z "$(ls -A "$tmp/menu")" ] || fail "the menu entry's start left files where it was started: $(ls -A "$tmp/menu")"

echo 'the user edited this template' >"$XDG_DATA_HOME/grafiki/Data/Source.doc"
code=0
start "$tmp/menu" --data-folder || code=$?
[ "$code" -eq 0 ] || fail "the second start exited with $code"
[ "$(cat "$XDG_DATA_HOME/grafiki/Data/Source.doc")" = 'the user edited this template' ] ||
    fail "the user's template was replaced"

unset XDG_DATA_HOME
code=0
start "$tmp/menu" --data-folder || code=$?
[ "$code" -eq 0 ] || fail "the start without XDG_DATA_HOME exited with $code"
cmp -s "$source/Data/Source.doc" "$HOME/.local/share/grafiki/Data/Source.doc" || fail "without XDG_DATA_HOME the template is not in ~/.local/share/grafiki"

# Started by hand, it stays in its folder and makes no data folder.
export HOME="$tmp/home2"
mkdir -p "$HOME"
code=0
start "$tmp/by-hand" || code=$?
[ "$code" -eq 0 ] || fail "the start by hand exited with $code"
[ ! -e "$HOME/.local/share/grafiki" ] || fail "the start by hand made a data folder"

[ "$failures" -eq 0 ] || exit 1
echo "install check passed"
