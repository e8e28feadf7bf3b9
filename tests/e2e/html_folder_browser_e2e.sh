#!/usr/bin/env bash
# The report folder of a generated estate of 1,500 programs (two of one file name) in headless
# Chromium, driven through the DevTools protocol (tests/support/report_folder_probe.py): the
# index's rows, a sort, a filter, a jump into a program page and back, the headings clear of the
# sticky filter, the phone width and print. With AXE_ONLY=1 (html_folder_axe_e2e.sh) axe-core's
# checks instead. Skips without chromium or python3 (and without axe-core for those).
set -u
: "${SOURCE_DIR:?}" "${DHBATCH:?}"
[ -x "$DHBATCH" ] || { echo "no dhbatch at $DHBATCH"; exit 77; }
chromium=${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
[ -n "$chromium" ] || { echo "chromium is not installed (scripts/test installs it)"; exit 77; }
command -v python3 > /dev/null || { echo "python3 is not installed"; exit 77; }
axe=
if [ "${AXE_ONLY:-}" = 1 ]; then
  for f in "${AXE_CORE:-}" /usr/lib/node_modules/axe-core/axe.min.js \
           /usr/local/lib/node_modules/axe-core/axe.min.js /usr/share/nodejs/axe-core/axe.min.js; do
    [ -n "$f" ] && [ -f "$f" ] && { axe=$f; break; }
  done
  [ -n "$axe" ] || { echo "axe-core is not installed (DH_TEST_TOOLS=1 scripts/bootstrap)"; exit 77; }
fi
export LC_ALL=C
work=$(mktemp -d)
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

python3 "$SOURCE_DIR/bench/gen_corpus" --out "$work/estate" --size 3M --files 1500 --seed 30 \
  > /dev/null || { echo "FAIL: the estate was not generated"; exit 1; }
mkdir -p "$work/estate/dup"
cp "$(find "$work/estate" -name '*.cbl' | sort | head -1)" "$work/estate/dup/"
mkdir -p "$work/data"
cp "$SOURCE_DIR/bench/terms60.txt" "$work/data/user.txt"
"$DHBATCH" --data-dir "$work/data" assess --jobs 2 --html "$work/report" "$work/estate" \
  > "$work/out" 2> "$work/err" || { echo "FAIL: assess exited $?"; cat "$work/err"; exit 1; }
programs=$(sed -n 's/^Report folder of \([0-9]*\) programs.*/\1/p' "$work/out")
[ "${programs:-0}" -eq 1501 ] || { echo "FAIL: the folder has ${programs:-no} programs, not 1501"; exit 1; }
timeout 500 python3 "$SOURCE_DIR/tests/support/report_folder_probe.py" "$chromium" \
  "$work/profile" "$work/report" "$programs" "$axe" || exit 1
echo "report folder browser checks passed"
