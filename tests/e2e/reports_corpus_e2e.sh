#!/usr/bin/env bash
# The report runs over the public COBOL corpus: totals of the statistics agree with scanstat.txt,
# the cross reference lists every hit of the scan report in sort order, the summary every hit
# line once, and `dhbatch results` prints the scan report line for line. Skipped without it.
set -u
: "${DHBATCH:?}" "${CORPUS_DIR:=}"
[ -x "$DHBATCH" ] || { echo "no dhbatch at $DHBATCH"; exit 77; }
[ -n "$CORPUS_DIR" ] && [ -d "$CORPUS_DIR" ] || { echo "no corpus"; exit 77; }
export SOURCE_DATE_EPOCH=946684800 LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
data=$work/data
mkdir -p "$data"
# The corpus is scanned from a deep folder, so that its names run past the 80 characters of a map
# record and many share them, as the absolute names of MULTIFILE SCAN do.
deep=$work/$(printf 'deep%.0s' {1..20})
mkdir -p "$deep" && ln -s "$(cd "$CORPUS_DIR" && pwd)" "$deep/corpus"
"$DHBATCH" --data-dir "$data" terms defaults || exit 1
"$DHBATCH" --data-dir "$data" assess --fuzzy 75 "$deep/corpus" > "$work/out" 2> "$work/err" \
  || { cat "$work/err"; exit 1; }

# Hit lines of the scan report: the cross reference has one record per hit line.
report_hits=$(grep -c '^[0-9][0-9][0-9][0-9][0-9][0-9]' "$data/scanprt.txt")
[ "$(($(wc -l < "$data/sortmap.txt") - 1))" = "$report_hits" ] || fail "sortmap.txt records"
# Each hit line's file: the number in scan order of the first scanned file of its whole name
# (scannames.txt), which tells apart two files whose names the records keep alike.
awk 'FILENAME == ARGV[1] { if (!($0 in first)) first[$0] = FNR - 1; file[FNR - 1] = first[$0]; next }
     /^Report for/ { n = headings++; next }
     /^[0-9][0-9][0-9][0-9][0-9][0-9]/ { printf "%010d\n", file[n] }' \
  "$data/scannames.txt" "$data/scanprt.txt" > "$work/numbers"
# map.txt ends with its count record, which the sort puts first; files of one name sort by number.
{ tail -n 1 "$data/map.txt"
  head -n -1 "$data/map.txt" | paste -d $'\x1f' - "$work/numbers" |
    sort -s -t $'\x1f' -k1.1,1.80 -k1.88,1.207 -k2,2 -k1.81,1.87 | cut -d $'\x1f' -f1
} | cmp -s - "$data/sortmap.txt" || fail "sortmap.txt is not map.txt in sort order"

# The summary: hit lines without a repeat of the (line, file) right before it.
distinct=$(paste -d ' ' "$work/numbers" <(grep '^[0-9][0-9][0-9][0-9][0-9][0-9]' "$data/scanprt.txt" | cut -c1-6) |
  awk '$0 != last { n++ } { last = $0 } END { print n + 0 }')
[ "$(($(wc -l < "$data/summary.txt") - 1))" = "$distinct" ] || fail "summary.txt records"

# Statistics totals against scanstat.txt (records with a name).
read -r lines hits < <(awk '{ n = substr($0, 1, 50); if (n !~ /^[ 0]*$/) { l += substr($0, 51, 7) + 0; h += substr($0, 58, 7) + 0 } }
                             END { print l + 0, h + 0 }' "$data/scanstat.txt")
grep -q "^\"TOTALS\",\"$(printf '%09d' "$lines")\",\"$(printf '%09d' "$hits")\",\"\"$" "$data/statprt.csv" \
  || fail "statprt.csv totals differ from scanstat.txt ($lines lines, $hits hits)"
[ "$hits" = "$report_hits" ] || fail "scanstat.txt hits ($hits) differ from the report ($report_hits)"

"$DHBATCH" --data-dir "$data" results > "$work/results" || fail "results exited $?"
[ "$(wc -l < "$work/results")" = "$(wc -l < "$data/scanprt.txt")" ] || fail "results lines"
[ "$failures" = 0 ] && echo "reports over the corpus: all checks passed"
exit $((failures > 0))
