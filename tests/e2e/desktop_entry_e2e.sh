#!/usr/bin/env bash
# The desktop entry passes desktop-file-validate, warnings included.
set -u
: "${SOURCE_DIR:?}"
command -v desktop-file-validate > /dev/null || { echo "desktop-file-validate is not installed"; exit 77; }
out=$(desktop-file-validate "$SOURCE_DIR"/packaging/*.desktop 2>&1)
status=$?
[ -n "$out" ] && echo "$out"
[ "$status" = 0 ] && [ -z "$out" ] || { echo "FAIL: desktop-file-validate"; exit 1; }
echo "desktop entry valid"
