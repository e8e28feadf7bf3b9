#!/usr/bin/env bash
# --version and --help of the three programs: the name and the project's version, the usage, exit
# status 0, and for the windowed programs no window opened (no display is needed for either).
set -u
: "${SOURCE_DIR:?}" "${DHBATCH:?}"
version=$(sed -n 's/^project(datehunt VERSION \([0-9.]*\).*/\1/p' "$SOURCE_DIR/CMakeLists.txt")
[ -n "$version" ] || { echo "no version in CMakeLists.txt"; exit 1; }
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# check NAME PROGRAM: PROGRAM is skipped when it is not built.
check() {
  local name=$1 program=$2 out status
  [ -n "$program" ] && [ -x "$program" ] || { echo "skip $name: not built"; return; }
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --version 2>&1)
  status=$?
  [ "$status" -eq 0 ] || fail "$name --version exited $status"
  [ "$out" = "$name $version" ] || fail "$name --version printed '$out'"
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --help 2>&1)
  status=$?
  [ "$status" -eq 0 ] || fail "$name --help exited $status"
  case $out in "usage: $name "*) ;; *) fail "$name --help printed '$out'" ;; esac
}
check dhbatch "$DHBATCH"
check datehunt "${DATEHUNT:-}"
check setup "${SETUP:-}"
[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "every program tells its version and usage"
