#!/usr/bin/env bash
# The report folder from dhbatch: `assess --html DIR` and `report --html DIR` write index.html,
# the shared files and a page per program, and print where index.html is; a name ending in
# .html (any case) keeps the single page; a folder of other files is refused with exit 2 before
# anything runs; the folder has no hit limit by default, the page keeps its 250,000 and its
# refusal names the folder form; with a baseline the index counts what the single page counts.
set -u
: "${SOURCE_DIR:?}" "${DHBATCH:?}"
[ -x "$DHBATCH" ] || { echo "no dhbatch at $DHBATCH"; exit 77; }
export LC_ALL=C
work=$(mktemp -d)
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

data=$work/data
"$DHBATCH" --data-dir "$data" terms defaults > /dev/null || { echo "terms defaults failed"; exit 1; }
programs=$(ls "$SOURCE_DIR"/samples/*.cbl | wc -l)

# assess --html DIR: a new folder, the path of its index last on stdout.
rep=$work/new/rep
"$DHBATCH" --data-dir "$data" assess --html "$rep" "$SOURCE_DIR/samples" > "$work/out" 2> "$work/err" \
  || { fail "assess --html DIR exited $?"; cat "$work/err"; }
tail -1 "$work/out" | grep -q "^Report folder of $programs programs, .*: $rep/index.html$" \
  || { fail "the last line does not name the index"; tail -2 "$work/out"; }
for f in index.html assets/datehunt.css assets/index.js datehunt-report.txt; do
  [ -s "$rep/$f" ] || fail "no $f in the folder"
done
[ "$(ls "$rep/programs" | wc -l)" -eq "$programs" ] || fail "not one page per program"
find "$rep" -name '*.dhtmp*' | grep -q . && fail "temporary files left in the folder"

# report --html into the same folder again: accepted, the folder replaced.
"$DHBATCH" --data-dir "$data" report --html "$rep" > "$work/out2" 2> "$work/err2" \
  || { fail "report --html over an earlier folder exited $?"; cat "$work/err2"; }

# A folder of other files: refused with exit 2 before the scan, the files untouched.
other=$work/other
mkdir -p "$other"
echo mine > "$other/notes.txt"
rm -f "$data/scanprt.txt"
"$DHBATCH" --data-dir "$data" assess --html "$other" "$SOURCE_DIR/samples" > /dev/null 2> "$work/err3"
code=$?
[ "$code" -eq 2 ] || fail "assess into a folder of other files exited $code, not 2"
grep -q "not empty" "$work/err3" && grep -qF "$other" "$work/err3" \
  || { fail "the refusal does not name the folder and why"; cat "$work/err3"; }
[ -e "$data/scanprt.txt" ] && fail "the scan ran before the folder was refused"
[ "$(ls "$other")" = notes.txt ] || fail "the refused folder was changed"

# A name ending in .HTML keeps the single page, as .html does.
"$DHBATCH" --data-dir "$data" assess --html "$work/Page.HTML" "$SOURCE_DIR/samples" > "$work/out4" \
  2> "$work/err4" || { fail "assess --html Page.HTML exited $?"; cat "$work/err4"; }
[ -f "$work/Page.HTML" ] && head -1 "$work/Page.HTML" | grep -q '<!DOCTYPE html>' \
  || fail "Page.HTML is not the single page"
grep -q "<style>" "$work/Page.HTML" || fail "the single page lost its inline style sheet"

# Over a limit: the page's refusal names the folder; the folder takes a limit only when given.
"$DHBATCH" --data-dir "$data" report --html "$work/p.html" --html-max-hits 5 > /dev/null 2> "$work/err5"
[ $? -eq 2 ] || fail "the page over --html-max-hits did not exit 2"
grep -q -- "--html DIR" "$work/err5" || { fail "the page's refusal does not name the folder"; cat "$work/err5"; }
"$DHBATCH" --data-dir "$data" report --html "$work/lim" --html-max-hits 5 > /dev/null 2> "$work/err6"
[ $? -eq 2 ] || fail "the folder over a --html-max-hits given did not exit 2"
grep -q "report folder was not written" "$work/err6" || { fail "no folder refusal"; cat "$work/err6"; }

# With a baseline: the index's totals and rows since the baseline are the single page's.
"$DHBATCH" --data-dir "$data" scan --format jsonl --output "$work/base.jsonl" \
  "$SOURCE_DIR/samples/BILLCYC.cbl" "$SOURCE_DIR/samples/AGECALC.cbl" > /dev/null 2>&1
"$DHBATCH" --data-dir "$data" assess --html "$work/brep" --baseline "$work/base.jsonl" \
  "$SOURCE_DIR/samples" > /dev/null 2> "$work/err7" || { fail "assess --baseline into a folder"; cat "$work/err7"; }
"$DHBATCH" --data-dir "$data" report --html "$work/b.html" --baseline "$work/base.jsonl" > /dev/null \
  2> "$work/err8" || { fail "report --baseline to a page"; cat "$work/err8"; }
totals() { grep -o '<p id="baseline-totals">[^<]*' "$1"; }
rows() { sed -n '/<table id="baseline-table">/,/<\/table>/p' "$1" | grep -c '^<tr'; }
[ -n "$(totals "$work/b.html")" ] && [ "$(totals "$work/brep/index.html")" = "$(totals "$work/b.html")" ] \
  || fail "the folder's totals since the baseline '$(totals "$work/brep/index.html")' are not the page's"
[ "$(rows "$work/brep/index.html")" = "$(rows "$work/b.html")" ] \
  || fail "the folder's rows since the baseline are not the page's"
grep -q 'class="tag new"' "$work"/brep/programs/p*.html || fail "no program page marks a new hit"

[ "$failures" -eq 0 ] || exit 1
echo "report folder checks passed"
