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
[ "$failures" = 0 ]
