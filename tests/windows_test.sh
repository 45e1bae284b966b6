#!/usr/bin/env bash
# The Windows program under Wine: tools/windows builds it (on the libraries' cache), then its
# --version, the golden runs' hashes, --record's ffmpeg.exe, a window under Xvfb whose picture of a paused refresh and
# whose F12 screenshot equal --still's, Ctrl+Q, and bowaluret.scr /s filling the screen until a
# key. Usage: tests/windows_test.sh SOURCE_DIR. Skips (77) where Wine or mingw-w64 is missing.
set -euo pipefail
source=$(cd "$1" && pwd)
skip() {
  echo "windows test skipped: $*"
  exit 77
}
fail() {
  echo "windows test failed: $*" >&2
  exit 1
}
for tool in wine x86_64-w64-mingw32-g++-posix Xvfb xdotool xwininfo import compare; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

"$source/tools/windows" >/dev/null || fail "tools/windows failed"
build=$source/build/windows/build
exe=$build/bowaluret.exe
work=$(mktemp -d /tmp/windows_test.XXXXXX)
cd "$work"
# Wine's prefix is made once (tens of seconds) and kept beside the build.
export WINEPREFIX=$source/build/windows/wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# Tries `check` (a command) every half second until it holds, for at most a minute.
wait_for() {
  for _ in $(seq 120); do
    "$@" && return 0
    sleep 0.5
  done
  return 1
}

# Wine's windows need their display from the start: a screen of 4:3, so that full screen is the
# picture without borders.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 2>/dev/null &
xvfb=$!
wait_for test -s "$work/display" || fail "Xvfb did not start"
display=$(head -n 1 "$work/display")
export DISPLAY=:$display
exec 3>&-
# Direct3D reads back black under Wine; SDL's software renderer draws as Windows would.
export SDL_RENDER_DRIVER=software

[ "$(wine "$exe" --version 2>/dev/null)" = "bowaluret $(sed -n \
  's/^project(bowaluret VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")" ] ||
  fail "--version says $(wine "$exe" --version 2>&1)"

# --record: without ffmpeg.exe, one line that says how to get it; with one beside the program
# (tests/windows_ffmpeg.c, which counts what it takes), every frame reaches it through the pipe,
# and its output takes a name with a space and other than ASCII characters.
wine "$exe" --headless --to r10 --record show.mkv 2>record.err && fail "--record without ffmpeg"
grep -q 'no ffmpeg.exe beside bowaluret.exe or on PATH' record.err ||
  fail "--record without ffmpeg says: $(cat record.err)"
mkdir beside "a b"
cp "$exe" beside/bowaluret.exe
x86_64-w64-mingw32-gcc-posix -municode -O2 "$source/tests/windows_ffmpeg.c" -o beside/ffmpeg.exe
wine beside/bowaluret.exe --headless --seed 7 --to r10 --record 'a b\ünï.mkv' 2>record.err ||
  fail "--record through ffmpeg.exe: $(cat record.err)"
[ "$(head -n 1 'a b/ünï.mkv')" = "$((10 * 320 * 200 * 3)) bytes" ] ||
  fail "ffmpeg.exe got $(head -n 1 'a b/ünï.mkv'), not 10 frames of 320 × 200 RGB"

# The golden runs, byte for byte as the Linux build writes them.
while IFS=$'\t' read -r name seed keys; do
  options=(--headless --seed "$seed" --hashes "$name.tsv")
  [ -n "$keys" ] && options+=(--keys "$keys")
  wine "$exe" "${options[@]}" 2>"$name.err" || fail "the $name run: $(cat "$name.err")"
  cmp -s "$name.tsv" "$source/tests/golden/$name.tsv" || fail "the $name run's hashes differ"
done <"$source/tests/golden/runs.tsv"

window() { xdotool search --onlyvisible --name '^bowaluret$' 2>/dev/null | head -n 1; }
press() { xdotool windowfocus --sync "$(window)" key "$@"; }
shown() { [ -n "$(window)" ]; }
running() { kill -0 "$1" 2>/dev/null; }
ended() { ! running "$1"; }

# A window of 1280 × 960, nearest: a refresh paused there shows what --still gives, pixel for
# pixel, and F12 saves just that.
wine "$exe" --seed 7 --scale 4 --filter nearest >window.out 2>window.err &
program=$!
wait_for shown || fail "no window: $(cat window.err)"
press F5
press F12
shot() { compgen -G 'bowaluret-*-r*.png' >/dev/null; }
wait_for shot || fail "F12 saved no screenshot: $(cat window.err)"
saved=$(compgen -G 'bowaluret-*-r*.png')
refresh=$(echo "$saved" | sed 's/.*-r0*\([0-9]*\)\.png/\1/')
wine "$exe" --headless --seed 7 --filter nearest --still "r$refresh" still.png
cmp -s "$saved" still.png || fail "F12's screenshot of refresh $refresh is not --still's"
shows_still() {
  import -window "$(window)" shown.png 2>/dev/null &&
    [ "$(compare -metric AE shown.png still.png null: 2>&1)" = 0 ]
}
wait_for shows_still || fail "the window does not show refresh $refresh as --still does"
press ctrl+q
wait_for ended $program || fail "Ctrl+Q did not end the program"
wait $program || fail "Ctrl+Q ended it with exit status $?"

# The screen saver: full screen, showing the show, until a key.
cp "$exe" bowaluret.scr
wine bowaluret.scr /s >saver.out 2>saver.err &
program=$!
fills_screen() {
  [ -n "$(window)" ] &&
    xwininfo -id "$(window)" | grep -q 'geometry 1600x1200+0+0' &&
    import -window root screen.png 2>/dev/null &&
    [ "$(identify -format %k screen.png)" -gt 64 ]
}
wait_for fills_screen || fail "bowaluret.scr /s does not fill the screen: $(cat saver.err)"
press space
wait_for ended $program || fail "a key did not end the screen saver"
wait $program || fail "the screen saver ended with exit status $?"
echo "windows test passed"
