#!/usr/bin/env bash
# Runs `dhbatch scan` over the samples and the scan fixtures with each option and compares the
# three outputs whole with the checked-in files under tests/fixtures/scan/expected/<case>/.
# UPDATE_GOLDEN=1 writes the outputs there instead (check them by hand before committing).
set -u
: "${SOURCE_DIR:?}" "${DHBATCH:?}"
[ -x "$DHBATCH" ] || { echo "no dhbatch at $DHBATCH"; exit 77; }

export SOURCE_DATE_EPOCH=946684800
export LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
expected_root="$SOURCE_DIR/tests/fixtures/scan/expected"
fixtures=tests/fixtures/scan
failures=0

# run_case NAME TERMS_FILE [SCAN ARGS ...]: a fresh data directory with TERMS_FILE as user.txt.
# The scan must exit with EXPECT_STATUS (default 0; 2 when a named file cannot be read).
run_case() {
  local name=$1 terms=$2 status
  shift 2
  local data="$work/$name"
  mkdir -p "$data"
  cp "$terms" "$data/user.txt"
  [ -n "${SCAN_LIST:-}" ] && printf '%s' "$SCAN_LIST" > "$data/scan.txt"
  "$DHBATCH" --data-dir "$data" scan "$@" > "$data/stdout" 2> "$data/stderr"
  status=$?
  if [ "$status" -ne "${EXPECT_STATUS:-0}" ]; then
    echo "FAIL $name: dhbatch exited $status"; cat "$data/stderr"; failures=$((failures + 1)); return
  fi
  compare "$name" "$data"
}

# compare NAME DATA: the three outputs in DATA against the expected files of case GOLDEN
# (default: NAME).
compare() {
  local name=$1 data=$2 f golden=${GOLDEN:-$1}
  for f in scanprt.txt scanprt.csv scanstat.txt; do
    if [ "${UPDATE_GOLDEN:-}" = 1 ]; then
      mkdir -p "$expected_root/$golden"
      cp "$data/$f" "$expected_root/$golden/$f"
    elif ! cmp -s "$data/$f" "$expected_root/$golden/$f"; then
      echo "FAIL $name: $f differs from the expected file"
      diff "$expected_root/$golden/$f" "$data/$f" | head -20
      failures=$((failures + 1))
    fi
  done
}

cd "$SOURCE_DIR" || exit 1
source "$SOURCE_DIR/tests/e2e/scan_cases.sh"
scan_cases
# The cross reference and the summary read back the line texts that end in CR.
"$DHBATCH" --data-dir "$work/crends" xref > /dev/null 2>&1 &&
  "$DHBATCH" --data-dir "$work/crends" summary > /dev/null 2>&1 ||
  { echo "FAIL crends: xref or summary failed"; failures=$((failures + 1)); }
for f in map.txt sortmap.txt summary.txt sumprt.csv; do
  if [ "${UPDATE_GOLDEN:-}" = 1 ]; then
    cp "$work/crends/$f" "$expected_root/crends/$f"
  elif ! cmp -s "$work/crends/$f" "$expected_root/crends/$f"; then
    echo "FAIL crends: $f differs from the expected file"; failures=$((failures + 1))
  fi
done

# The number of jobs never changes the outputs.
if [ "${UPDATE_GOLDEN:-}" != 1 ]; then
  # Nor do the machine-readable hits written beside them.
  for format in jsonl sarif csv; do
    GOLDEN=default run_case "default-$format" data/criteria.txt --jobs 3 --format "$format" \
      --output "$work/hits.$format" samples
    GOLDEN=boolean run_case "boolean-$format" "$fixtures/terms/boolean.txt" --format "$format" \
      --output "$work/hits.$format" samples "$fixtures/src/noenv.cbl"
    GOLDEN=awkward EXPECT_STATUS=2 run_case "awkward-$format" "$fixtures/terms/fuzzy.txt" \
      --format "$format" --binary --include '*.cbl' "$fixtures/src" "$fixtures/src/missing.cbl" \
      "$fixtures/src/notes.txt"
  done
  for jobs in 2 7; do
    data="$work/jobs$jobs"
    mkdir -p "$data" && cp data/criteria.txt "$data/user.txt"
    "$DHBATCH" --data-dir "$data" scan --jobs "$jobs" samples "$fixtures/src" > /dev/null 2>&1
    ref="$work/jobsref"
    if [ ! -d "$ref" ]; then
      mkdir -p "$ref" && cp data/criteria.txt "$ref/user.txt"
      "$DHBATCH" --data-dir "$ref" scan --jobs 1 samples "$fixtures/src" > /dev/null 2>&1
    fi
    for f in scanprt.txt scanprt.csv scanstat.txt; do
      cmp -s "$ref/$f" "$data/$f" || { echo "FAIL jobs $jobs: $f differs"; failures=$((failures + 1)); }
    done
  done
fi

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "all scan outputs as expected"
