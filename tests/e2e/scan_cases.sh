# The cases of the scan's golden runs, shared by the run of dhbatch and the run of dhbatch.exe:
# `scan_cases` calls run_case NAME TERMS_FILE [SCAN ARGS ...] for each, with paths relative to the
# source tree; the case scanlist names its files in SCAN_LIST, the text of scan.txt, and
# EXPECT_STATUS is the exit status a case must have when it is not 0. The expected
# outputs are in tests/fixtures/scan/expected/NAME/.
scan_cases() {
  local fixtures=tests/fixtures/scan
  run_case default data/criteria.txt --jobs 1 samples
  run_case constrained "$fixtures/terms/fuzzy.txt" --fuzzy constrained samples
  run_case pct75 "$fixtures/terms/fuzzy.txt" --fuzzy 75 samples
  run_case pct50 "$fixtures/terms/fuzzy.txt" --fuzzy 50 samples
  run_case pct25 "$fixtures/terms/fuzzy.txt" --fuzzy 25 samples
  run_case comment "$fixtures/terms/fuzzy.txt" --comment-column 7 --comment-code '*' samples
  run_case comment2 "$fixtures/terms/fuzzy.txt" --comment-column 7 --comment-code '*>' samples
  run_case environment "$fixtures/terms/fuzzy.txt" --from-environment-division \
    samples/DATECONV.cbl samples/LEAPYR.cbl "$fixtures/src/noenv.cbl" samples/RPTHDR.cbl
  run_case boolean "$fixtures/terms/boolean.txt" samples "$fixtures/src/noenv.cbl"
  # A named file that cannot be read makes the run exit 2 (EXPECT_STATUS); the fixtures hold a
  # binary file, which a walk skips unless --binary.
  EXPECT_STATUS=2 run_case awkward "$fixtures/terms/fuzzy.txt" --binary --include '*.cbl' \
    "$fixtures/src" \
    "$fixtures/src/missing.cbl" "$fixtures/src/notes.txt"
  # Line texts that end in CR (a CR CR LF file, and an LF file whose 100th character is a CR):
  # the CR stays in the scan report. A CR-only file is read at its CRs.
  run_case crends "$fixtures/terms/fuzzy.txt" "$fixtures/cr"
  SCAN_LIST=$(printf '%s\n' samples/LEAPYR.cbl '' "$fixtures/src/My Program.cbl" samples) \
    EXPECT_STATUS=2 run_case scanlist "$fixtures/terms/fuzzy.txt"
}
