#!/usr/bin/env bash
# The main job: `dhbatch assess` over the bundled samples with the shipped default terms. Checks
# the digest, that every report is there, that every comma-delimited row splits into its fields,
# that sortmap.txt is map.txt in the order of a plain `sort` on the three keys, and that a second
# run gives the same files byte for byte.
set -u
: "${SOURCE_DIR:?}" "${DHBATCH:?}"
[ -x "$DHBATCH" ] || { echo "no dhbatch at $DHBATCH"; exit 77; }
export SOURCE_DATE_EPOCH=946684800 LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# strict_csv FILE FIELDS...: every row is quoted fields without inner quotes, ending in "",
# with the given field count (the last count holds for the rest of the rows).
strict_csv() {
  local file=$1
  shift
  awk -v counts="$*" '
    BEGIN { n = split(counts, c, " ") }
    {
      want = NR <= n ? c[NR] : c[n]
      if ($0 !~ /^("[^"]*",)*""$/) { printf "row %d is not strict: %s\n", NR, $0; bad = 1; next }
      got = gsub(/"/, "\"") / 2
      if (got != want) { printf "row %d has %d fields, not %d\n", NR, got, want; bad = 1 }
    }
    END { exit bad }' "$file" || fail "$file"
}

assess() {
  local data=$1
  mkdir -p "$data"
  "$DHBATCH" --data-dir "$data" terms defaults || { fail "terms defaults"; return 1; }
  (cd "$SOURCE_DIR" && "$DHBATCH" --data-dir "$data" assess samples) > "$data.out" 2> "$data.err" \
    || { fail "assess exited $?"; cat "$data.err"; return 1; }
}

data=$work/one
assess "$data" || exit 1
samples=$(find "$SOURCE_DIR/samples" -type f | wc -l)
grep -qx "Files scanned:  $samples of $samples" "$data.out" || fail "digest files: $(head -3 "$data.out")"
grep -q '^Most frequent terms:$' "$data.out" || fail "digest has no terms"
grep -q '^Total cost:     \$[0-9]' "$data.out" || fail "digest has no cost"
grep -q '^Man-years:      [0-9]*\.[0-9][0-9][0-9][0-9] ' "$data.out" || fail "digest has no man-years"
for f in scanprt.txt scanprt.csv mapprt.txt mapprt.csv sumprt.txt sumprt.csv statprt.txt statprt.csv; do
  grep -qx "  $data/$f" "$data.out" || fail "digest does not name $f"
  [ -s "$data/$f" ] || fail "$f is missing or empty"
done
[ -s "$data.err" ] && fail "stderr is not empty: $(head -3 "$data.err")"

strict_csv "$data/mapprt.csv" 4
strict_csv "$data/sumprt.csv" 4
rows=$(wc -l < "$data/statprt.csv")
strict_csv "$data/statprt.csv" $(for ((i = 1; i <= rows - 4; i++)); do printf '4 '; done) 3

# sortmap.txt is map.txt sorted on reference, file name and line number, as `sort` sees it.
sort -s -t $'\x1f' -k1.1,1.80 -k1.88,1.207 -k1.81,1.87 "$data/map.txt" | cmp -s - "$data/sortmap.txt" \
  || fail "sortmap.txt is not map.txt in sort order"
hits=$(($(wc -l < "$data/map.txt") - 1))
[ "$(head -1 "$data/sortmap.txt")" = "$(printf '%80s%07d' '' "$hits")" ] || fail "count record"
grep -q "^Hits:           $hits on " "$data.out" || fail "digest hits differ from map.txt ($hits)"

# The summary holds each (line, file) once in report order; the cross reference every hit.
[ "$(($(wc -l < "$data/mapprt.csv") - 1))" = "$hits" ] || fail "mapprt.csv rows"
[ "$(wc -l < "$data/sumprt.csv")" = "$(($(wc -l < "$data/summary.txt") + 1))" ] || fail "sumprt.csv rows"

# A scan report cut off in the middle of a line, then given a stray hit line, a long line and
# binary bytes, still gives whole reports.
cut=$work/cut
mkdir -p "$cut"
size=$(wc -c < "$data/scanprt.txt")
head -c $((size / 2 + 17)) "$data/scanprt.txt" > "$cut/scanprt.txt"
{ printf '\n000001  STRAY\nFound --> '; head -c 10000 /dev/zero | tr '\0' T
  printf '\n000002  \001\377"\r\r\n\000\000\n'; } >> "$cut/scanprt.txt"
for c in xref summary results; do
  "$DHBATCH" --data-dir "$cut" "$c" > "$cut/$c.out" 2>&1 || fail "$c over a damaged report exited $?"
done
strict_csv "$cut/mapprt.csv" 4
strict_csv "$cut/sumprt.csv" 4

data2=$work/two
assess "$data2" || exit 1
for f in map.txt sortmap.txt mapprt.txt mapprt.csv summary.txt sumprt.txt sumprt.csv statprt.txt statprt.csv; do
  cmp -s "$data/$f" "$data2/$f" || fail "$f differs between two runs"
done
[ "$failures" = 0 ] && echo "assess over samples: all checks passed"
exit $((failures > 0))
