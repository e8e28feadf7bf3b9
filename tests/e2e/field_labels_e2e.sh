#!/usr/bin/env bash
# The labelled sets of date items: every row in its form and naming a line that holds what it
# says, every data item of a labelled program labelled; the fixtures pass cobc -fsyntax-only
# (when cobc is installed) and the public corpus set is checked when the corpus is there.
# Skipped without python3.
set -u
: "${SOURCE_DIR:?}" "${CORPUS_DIR:=}"
command -v python3 > /dev/null || { echo "no python3"; exit 77; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check=$SOURCE_DIR/tools/field_labels_check.py
command -v cobc > /dev/null || echo "cobc is not installed: the fixtures are not compiled"
python3 "$check" "$SOURCE_DIR/tests/labels/fixtures" "$SOURCE_DIR/tests/fixtures/fields" --cobc \
  || fail "the fixtures' labels"
if [ -n "$CORPUS_DIR" ] && [ -d "$CORPUS_DIR" ]; then
  # The corpus labels name files relative to the corpus root, the folder above cobol/.
  python3 "$check" "$SOURCE_DIR/tests/labels/corpus" "$(dirname "$CORPUS_DIR")" \
    || fail "the corpus labels"
else
  echo "no corpus: its labels are not checked"
fi
# A set out of step with its sources: an item without its row, a row on a line that defines
# another item, a kind that is none, an impact line on a comment; each is named.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$SOURCE_DIR"/tests/labels/fixtures/*.tsv "$work/"
grep -v $'^WINDOW.cbl\t31\t' "$SOURCE_DIR/tests/labels/fixtures/items.tsv" \
  | sed -e $'s/^CENTURY.cbl\t16\tWS-LINE/CENTURY.cbl\t15\tWS-LINE/' \
        -e $'s/^BINTIME.cbl\t14\tWS-STAMP\tdate\tdate/BINTIME.cbl\t14\tWS-STAMP\tdate\tstamp/' \
  > "$work/items.tsv"
printf 'WINDOW.cbl\t1\n' >> "$work/impact.tsv"
python3 "$check" "$work" "$SOURCE_DIR/tests/fixtures/fields" > "$work/out"
[ $? = 1 ] || fail "a set out of step with its sources passed"
for problem in "WINDOW.cbl:31: data item 1 WS-COUNT has no label" \
               "CENTURY.cbl:15: does not define WS-LINE" \
               "CENTURY.cbl:16: data item 1 WS-LINE has no label" \
               "BINTIME.cbl:14: WS-STAMP: kind 'stamp' is none of" \
               "WINDOW.cbl:1: impact line is a comment or empty"; do
  grep -qF "$problem" "$work/out" || fail "not named: $problem"
done
[ "$failures" = 0 ]
