#!/usr/bin/env bash
# The CI recipe of docs/ci.md run for real on two commits of a small git repository: the baseline
# scanned from a worktree of the default branch, the change scanned against it with --fail-on
# new (SARIF and JSON Lines), the changed files alone through git diff -z and --files-from, and
# the JSON Lines of a walk alike for every --jobs.
set -u
: "${SOURCE_DIR:?}" "${DHBATCH:?}"
[ -x "$DHBATCH" ] || { echo "no dhbatch at $DHBATCH"; exit 77; }
command -v git > /dev/null || { echo "git is not installed"; exit 77; }

work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work GIT_CONFIG_NOSYSTEM=1
export GIT_AUTHOR_NAME=ci GIT_AUTHOR_EMAIL=ci@example.invalid
export GIT_COMMITTER_NAME=ci GIT_COMMITTER_EMAIL=ci@example.invalid
export SOURCE_DATE_EPOCH=946684800 LC_ALL=C
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

repo=$work/repo
mkdir -p "$repo/src/copy" "$repo/build"
cd "$repo" || exit 1
git init -q -b main .
cp "$SOURCE_DIR/samples/DATECONV.cbl" "$SOURCE_DIR/samples/LEAPYR.cbl" src/
printf '       01  WS-RUN-DATE PIC 9(8).\n' > src/copy/DATES.cpy
printf '000100     MOVE WS-OLD-DATE TO OUT-DATE.\n' > src/OLD.cbl   # deleted by the change
printf '000100 MOVE WS-DATE TO OUT-DATE.\n' > build/GENERATED.cbl   # ignored below
printf 'build/\n' > .gitignore
printf -- '--type cobol\n' > .datehunt
git add -A && git commit -q -m "first"

# The change: a line at the top of one program, one date line in another, one program deleted.
{ printf '      * REVISED\n'; cat src/DATECONV.cbl; } > src/DATECONV.new
mv src/DATECONV.new src/DATECONV.cbl
awk 'NR == 3 { print "           MOVE FUNCTION CURRENT-DATE TO WS-TODAY-STAMP." } { print }' \
  src/LEAPYR.cbl > src/LEAPYR.new && mv src/LEAPYR.new src/LEAPYR.cbl
git rm -q src/OLD.cbl
git add -A && git commit -q -m "second"

# The baseline, from a worktree of the default branch's first commit.
git worktree add -q "$work/base" HEAD~1
(cd "$work/base" && "$DHBATCH" --data-dir "$(mktemp -d -p "$work")" scan --default-terms \
  --format sarif --output "$work/baseline.sarif" --no-reports src/) \
  || fail "baseline scan exited $?"
(cd "$work/base" && "$DHBATCH" --data-dir "$(mktemp -d -p "$work")" scan --default-terms \
  --format jsonl --output "$work/baseline.jsonl" --no-reports src/) \
  || fail "baseline jsonl scan exited $?"

for format in sarif jsonl; do
  "$DHBATCH" --data-dir "$(mktemp -d -p "$work")" scan --default-terms --format "$format" \
    --output "$work/head.$format" --no-reports --baseline "$work/baseline.$format" \
    --fail-on new src/ 2> "$work/err.$format"
  status=$?
  [ "$status" -eq 1 ] || fail "$format: --fail-on new exited $status, not 1"
  tail -1 "$work/err.$format" | grep -Eq '^[1-9][0-9]* new, [0-9]+ unchanged, 1 absent$' \
    || fail "$format: closing line: $(tail -1 "$work/err.$format")"
  grep -q 'GENERATED' "$work/head.$format" && fail "$format: the git-ignored build/ was scanned"
  grep -q 'DATES.cpy' "$work/head.$format" || fail "$format: the copybook was not scanned"
done
# The inserted comment line moved every hit of DATECONV.cbl; none of them is new.
if grep '"baseline_state":"new"' "$work/head.jsonl" | grep -q DATECONV; then
  fail "a line inserted at the top made hits of DATECONV.cbl new"
fi
grep '"baseline_state":"new"' "$work/head.jsonl" | grep -q 'CURRENT-DATE' \
  || fail "the added date line is not new"

# With no new hit the gate passes: the head scanned against its own output.
"$DHBATCH" --data-dir "$(mktemp -d -p "$work")" scan --default-terms --format jsonl \
  --output "$work/again.jsonl" --no-reports --baseline "$work/head.jsonl" --fail-on new src/ \
  2> "$work/err.again" || fail "--fail-on new without new hits exited $?"
grep -q '^0 new, ' "$work/err.again" || fail "again: $(tail -1 "$work/err.again")"

# Only the files the change touched, as git names them.
git diff --name-only -z --diff-filter=d HEAD~1 -- src/ \
  | "$DHBATCH" --data-dir "$(mktemp -d -p "$work")" scan --default-terms --format jsonl \
      --no-reports --files-from - --null > "$work/changed.jsonl" 2> "$work/err.changed" \
  || fail "--files-from - --null exited $?"
[ "$(grep -c '"type":"begin"' "$work/changed.jsonl")" -eq 2 ] \
  || fail "--files-from: $(grep '"type":"begin"' "$work/changed.jsonl")"
# Without --diff-filter=d the deleted program is named too, and a file that cannot be read is an
# error: the run writes its hits and exits 2.
git diff --name-only -z HEAD~1 -- src/ \
  | "$DHBATCH" --data-dir "$(mktemp -d -p "$work")" scan --default-terms --format jsonl \
      --no-reports --files-from - --null > "$work/deleted.jsonl" 2> /dev/null
status=$?
[ "$status" -eq 2 ] || fail "a deleted file in --files-from exited $status, not 2"
grep -q '"path":{"text":"src/OLD.cbl"},"error":' "$work/deleted.jsonl" \
  || fail "the deleted file has no end record with its error"

# The hits come in file order whatever --jobs is.
cd "$SOURCE_DIR" || exit 1
for jobs in 1 3 8; do
  "$DHBATCH" --data-dir "$(mktemp -d -p "$work")" scan --default-terms --jobs "$jobs" \
    --format jsonl --no-reports samples tests/fixtures/scan/src > "$work/jobs$jobs.jsonl" 2> /dev/null
  cmp -s "$work/jobs1.jsonl" "$work/jobs$jobs.jsonl" || fail "--jobs $jobs changes the JSON Lines"
done

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "the CI recipe works on two commits"
