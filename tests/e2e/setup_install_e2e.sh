#!/usr/bin/env bash
# Runs the built setup from a distribution folder with a compressed fake installer and checks the
# expanded copies in the temporary directory and the command line the installer was started with.
set -euo pipefail

if [[ -z "${SETUP:-}" || ! -x "$SETUP" ]]; then
  echo "setup is not built" >&2
  exit 77
fi
if ! command -v mscompress >/dev/null; then
  echo "mscompress is not installed" >&2
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dist="$work/dist"
temp="$work/scratch"
record="$work/record"
mkdir "$dist"

# The fake installer writes the path it runs from and its arguments, one a line.
cat >"$dist/INSTALL.EXE" <<'SCRIPT'
#!/bin/sh
printf '%s\n' "$0" "$@" >"$SETUP_E2E_RECORD.tmp"
mv "$SETUP_E2E_RECORD.tmp" "$SETUP_E2E_RECORD"
SCRIPT
printf 'information\r\n' >"$dist/DORNEVAL.INF"
head -c 5000 /dev/urandom >"$dist/DORNEVAL.DLL"
printf 'help text %.0s' $(seq 1 400) >"$dist/DORNEVAL.HLP"
cp "$dist/INSTALL.EXE" "$work/installer.plain"
cp "$dist/DORNEVAL.DLL" "$work/library.plain"

# INSTALL.EX_ stores the name INSTALL.EXE: mscompress leaves the stored character empty.
(cd "$dist" && mscompress INSTALL.EXE >/dev/null && mv INSTALL.EXE_ INSTALL.EX_ && rm INSTALL.EXE)
printf 'E' | dd of="$dist/INSTALL.EX_" bs=1 seek=9 conv=notrunc status=none
# The library is compressed under its own name and stores none: expanded, the name kept.
(cd "$dist" && mscompress DORNEVAL.DLL >/dev/null && mv DORNEVAL.DLL_ DORNEVAL.DLL)
cp "$SETUP" "$dist/setup"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

run_setup() {
  rm -f "$record"
  (cd "$work" && env -u TMP TEMP="$temp" SETUP_E2E_RECORD="$record" timeout 60 "$dist/setup") ||
    fail "setup exited with $?"
  for _ in $(seq 1 300); do
    [[ -f "$record" ]] && return 0
    sleep 0.1
  done
  fail "the installer was not started"
}

run_setup
[[ -d "$temp" ]] || fail "the temporary directory was not created"
expected=$(printf '%s\n' "$temp/INSTALL.EXE" "$temp/DORNEVAL.INF" "$dist")
[[ "$(cat "$record")" == "$expected" ]] || fail "command line: $(cat "$record")"
cmp -s "$temp/INSTALL.EXE" "$work/installer.plain" || fail "installer not expanded"
cmp -s "$temp/DORNEVAL.DLL" "$work/library.plain" || fail "library not expanded"
cmp -s "$temp/DORNEVAL.INF" "$dist/DORNEVAL.INF" || fail "information file differs"
cmp -s "$temp/DORNEVAL.HLP" "$dist/DORNEVAL.HLP" || fail "help file differs"
[[ -x "$temp/INSTALL.EXE" ]] || fail "installer copy is not executable"
[[ ! -e "$temp/INSTALL.EX_" ]] || fail "installer copied under its compressed name"

# A second run replaces the earlier copies.
printf 'changed information\r\n' >"$dist/DORNEVAL.INF"
printf 'stale' >"$temp/DORNEVAL.HLP"
run_setup
cmp -s "$temp/DORNEVAL.INF" "$dist/DORNEVAL.INF" || fail "information copy not replaced"
cmp -s "$temp/DORNEVAL.HLP" "$dist/DORNEVAL.HLP" || fail "help copy not replaced"
[[ "$(ls "$temp" | wc -l)" -eq 4 ]] || fail "files left beside the copies: $(ls "$temp")"
echo "setup end-to-end run passed"
