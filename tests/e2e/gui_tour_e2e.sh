#!/usr/bin/env bash
# Runs the windowed program over the samples through the screenshot tour tool (scan, results,
# every window of the menu, MEASURE in the search terms window, a hit opened in the viewer), in a
# data directory that it has to complete with the shipped files. Checks that it ends cleanly,
# that the windows were shown, that the window's scan wrote exactly what dhbatch writes for the
# same list, and that the product itself (datehunt) does not carry the tour.
set -u
: "${SOURCE_DIR:?}"
[ -n "${DATEHUNT_TOUR:-}" ] && [ -x "$DATEHUNT_TOUR" ] || { echo "no datehunt-tour"; exit 77; }
[ -n "${DHBATCH:-}" ] && [ -x "$DHBATCH" ] || { echo "no dhbatch"; exit 77; }

export SOURCE_DATE_EPOCH=946684800
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$work/sources/start" "$work/home" "$work/batch"
cp "$SOURCE_DIR"/samples/* "$work/sources/"
(cd "$work/sources" && find . -maxdepth 1 -type f | sed 's|^\./||' | sort) > "$work/home/scan.txt"
cp "$SOURCE_DIR/data/criteria.txt" "$work/home/user.txt"
cp "$work/home/scan.txt" "$work/home/user.txt" "$work/batch/"

# The program starts in sources/start; its directory box moves one level up, to the samples.
(cd "$work/sources/start" &&
  DATEHUNT_HOME="$work/home" timeout 300 "$DATEHUNT_TOUR" "$work/shots" \
    > "$work/stdout" 2> "$work/stderr")
status=$?
[ $status -eq 0 ] || { fail "datehunt-tour exited $status"; tail -20 "$work/stderr"; }
if [ -n "${DATEHUNT:-}" ] && grep -q ScreenshotTour "$DATEHUNT"; then
  fail "datehunt contains the screenshot tour"
fi

for shipped in criteria.txt dhhelp.txt DATEHUNT.BMP datewrds.txt dateshrt.txt; do
  [ -f "$work/home/$shipped" ] || fail "$shipped was not copied into the data directory"
done
# DHNOISE is opened by MEASURE in the search terms window.
for window in DATEHUNT DHCODE DHNOISE; do
  [ -s "$work/shots/$window.png" ] || fail "no picture of $window"
done

(cd "$work/sources" && "$DHBATCH" --data-dir "$work/batch" scan > "$work/batch.out" 2>&1) ||
  fail "dhbatch scan failed: $(cat "$work/batch.out")"
# Each report names itself on its second heading lines; the rest is the same byte for byte.
own_name() { sed "s|^Also found in $1/scanprt.txt\$|Also found in DATA_DIR/scanprt.txt|" "$1/scanprt.txt"; }
cmp -s <(own_name "$work/home") <(own_name "$work/batch") || fail "scanprt.txt differs from dhbatch's"
grep -qx "Also found in $work/home/scanprt.txt" "$work/home/scanprt.txt" ||
  fail "scanprt.txt does not name itself"
for output in scanprt.csv scanstat.txt scannames.txt; do
  cmp -s "$work/home/$output" "$work/batch/$output" || fail "$output differs from dhbatch's"
done
grep -q '^Report for AGECALC.cbl' "$work/home/scanprt.txt" || fail "scanprt.txt has no AGECALC.cbl"

[ $failures -eq 0 ] && echo "PASS" && exit 0
exit 1
