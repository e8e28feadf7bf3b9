#!/usr/bin/env bash
# tools/field_score.py on a small hand-made run: the recall and precision of date items, of those
# without a date word, of impact lines and risks, from date-field records and from the term
# scan's hits, against a small label set; and a label file out of its form is an error that names
# the file and line. Skipped without python3.
set -u
: "${SOURCE_DIR:?}"
command -v python3 > /dev/null || { echo "no python3"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
score=$SOURCE_DIR/tools/field_score.py
set_dir=$SOURCE_DIR/tests/fixtures/score

for mode in fields scan; do
  python3 "$score" "$mode" --labels "$set_dir/labels" --output "$set_dir/$mode.jsonl" --root src \
    > "$work/$mode.txt" 2> "$work/err" || fail "$mode exited $?: $(cat "$work/err")"
  diff -u "$set_dir/expected-$mode.txt" "$work/$mode.txt" || fail "the $mode figures differ"
done

# The same run read from standard input, with the folder given as an absolute root.
mkdir -p "$work/src"
sed "s|\"src/A.cbl\"|\"$work/src/A.cbl\"|" "$set_dir/scan.jsonl" \
  | python3 "$score" scan --labels "$set_dir/labels" --output - --root "$work/src" > "$work/stdin.txt" \
  || fail "scan from standard input exited $?"
diff -u "$set_dir/expected-scan.txt" "$work/stdin.txt" || fail "absolute paths are not made relative"

# Each miss and extra is listed with --list, after the figures.
python3 "$score" fields --labels "$set_dir/labels" --output "$set_dir/fields.jsonl" --root src \
  --list > "$work/list.txt" || fail "--list exited $?"
grep -qxP 'missed date items without a date word\tA.cbl\t9\tWS-EXP-X' "$work/list.txt" \
  || fail "--list does not name the missed WS-EXP-X"
grep -qxP 'extra risks\tA.cbl\t7\tcentury' "$work/list.txt" || fail "--list does not name the extra risk"
grep -q 'B.cbl\|88\|WS-DATE-OK' "$work/list.txt" && fail "--list names an unlabelled file or a condition name"

# A row with a column too few is an error naming its file and line, and nothing is scored.
mkdir -p "$work/bad"
cp "$set_dir/labels/"*.tsv "$work/bad/"
printf 'A.cbl\t7\tcentury\n' >> "$work/bad/risks.tsv"
python3 "$score" fields --labels "$work/bad" --output "$set_dir/fields.jsonl" > "$work/out" 2> "$work/err"
[ $? = 2 ] || fail "a short row did not exit 2"
grep -q "bad/risks.tsv:4: 3 columns, not 4" "$work/err" || fail "the short row is not named: $(cat "$work/err")"
[ -s "$work/out" ] && fail "figures were printed from a bad label set"
python3 "$score" scan --labels "$set_dir/labels" --output "$work/none.jsonl" > /dev/null 2> "$work/err"
[ $? = 2 ] && grep -q "none.jsonl" "$work/err" || fail "a missing output is not an error naming it"

printf '{"type":"use","data":{"path":{"text":"A.cbl"},"line_number":12}}\n[1, 2]\n' \
  | python3 "$score" fields --labels "$set_dir/labels" --output - > "$work/out" 2> "$work/err"
[ $? = 2 ] && grep -q -- "-:2: not a record" "$work/err" || fail "a line that is no record is not named"

[ "$failures" = 0 ]
