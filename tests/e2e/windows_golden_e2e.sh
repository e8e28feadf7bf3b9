#!/usr/bin/env bash
# dhbatch.exe under Wine: the scan's golden cases with backslash paths, a data directory named
# c:\dh\CASE and CR LF list files; the cross reference, the summary and the statistics of the
# report fixtures; and an assessment in the Windows default data directory c:\datehunt\, which
# dhbatch.exe creates and fills with the shipped files it finds beside itself. Outputs are
# compared whole with the same expected files as on Linux; only the separators of the file names
# that a case gives differ, and are turned back to '/' before the comparison.
set -u
: "${SOURCE_DIR:?}" "${BUILD_DIR:?}" "${DHBATCH:?}"
[ -n "${DH_INSTRUMENTED:-}" ] && { echo "dhbatch.exe is tested once, from the normal build"; exit 77; }
exe=${DHBATCH_EXE:-}
[ -n "$exe" ] && [ -f "$exe" ] || { echo "dhbatch.exe is not built (DH_WINDOWS_DHBATCH)"; exit 77; }
wine=$(command -v wine64 || command -v wine || true)
[ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64
[ -n "$wine" ] || { echo "wine64 is not installed"; exit 77; }

# A prefix of its own inside the build tree, made once and kept for later runs: its first start
# is the slow part. No debug output, no window, no prompt to install Mono or Gecko.
export WINEPREFIX=$BUILD_DIR/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
export SOURCE_DATE_EPOCH=946684800 LC_ALL=C
unset DATEHUNT_HOME
drive_c=$WINEPREFIX/drive_c
if [ ! -d "$drive_c" ]; then
  "$wine" wineboot --init > /dev/null 2>&1
  [ -d "$drive_c" ] || { echo "FAIL: wine made no prefix at $WINEPREFIX"; exit 1; }
fi

# The program as a Windows user unpacks it: dhbatch.exe with its shipped files in data\ beside it.
program_dir="$drive_c/Program Files/DATEHUNT"
rm -rf "$program_dir" "$drive_c/dh" "$drive_c/datehunt"
mkdir -p "$program_dir/data"
cp "$exe" "$program_dir/dhbatch.exe"
cp "$SOURCE_DIR"/data/* "$program_dir/data/"
dhbatch() { "$wine" "$program_dir/dhbatch.exe" "$@"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A path of the cases with Windows separators.
win() { printf '%s' "${1//\//\\}"; }
# A scan report names itself on its "Also found in" lines: one in a case's folder c:\dh\NAME\
# (or one of Linux, in its folder) is compared as written in the Windows default data directory,
# where it is exactly c:\datehunt\scanprt.txt.
as_default() {
  sed -e 's|^Also found in c:\\dh\\[^\\]*\\scanprt\.txt$|Also found in c:\\datehunt\\scanprt.txt|' \
    -e 's|^Also found in /.*/scanprt\.txt$|Also found in c:\\datehunt\\scanprt.txt|' "$1"
}
# The file names the cases gave, in an output, with '/' again (the system's own texts, which
# name c:\datehunt\, keep theirs).
posix_names() { as_default "$1" | sed -e '/c:\\datehunt\\/!s|\\|/|g'; }
# same NAME GOT EXPECTED: GOT (its names made POSIX) is EXPECTED byte for byte.
same() {
  if ! posix_names "$2" | cmp -s - <(as_default "$3"); then
    fail "$1 differs from $3"
    posix_names "$2" | diff <(as_default "$3") - | head -10
  fi
}

expected_root=$SOURCE_DIR/tests/fixtures/scan/expected
run_case() {
  local name=$1 terms=$2 a
  shift 2
  local args=()
  for a in "$@"; do
    if [[ $a == -* ]]; then args+=("$a"); else args+=("$(win "$a")"); fi
  done
  local data="$drive_c/dh/$name"
  mkdir -p "$data"
  cp "$terms" "$data/user.txt"
  # scan.txt as Notepad writes it: backslashes and CR LF.
  [ -n "${SCAN_LIST:-}" ] && win "$SCAN_LIST" | sed 's/$/\r/' > "$data/scan.txt"
  dhbatch --data-dir "c:\\dh\\$name" scan "${args[@]}" > "$work/$name.out" 2> "$work/$name.err"
  local status=$?
  if [ "$status" -ne "${EXPECT_STATUS:-0}" ]; then
    fail "$name: dhbatch.exe exited $status"
    cat "$work/$name.err"
    return
  fi
  local f
  for f in scanprt.txt scanprt.csv scanstat.txt; do
    same "$name/$f" "$data/$f" "$expected_root/$name/$f"
  done
}

cd "$SOURCE_DIR" || exit 1
source "$SOURCE_DIR/tests/e2e/scan_cases.sh"
scan_cases

# The reports of the fixtures' scan report and per-file counts.
reports=$SOURCE_DIR/tests/fixtures/reports
export SOURCE_DATE_EPOCH=1700000000
mkdir -p "$drive_c/dh/two-files" "$drive_c/dh/stats-worked"
cp "$reports/two-files/scanprt.txt" "$drive_c/dh/two-files/"
cp "$reports/stats-worked/scanstat.txt" "$drive_c/dh/stats-worked/"
dhbatch --data-dir 'c:\dh\two-files' xref > /dev/null 2>&1 || fail "xref exited $?"
dhbatch --data-dir 'c:\dh\two-files' summary > /dev/null 2>&1 || fail "summary exited $?"
for f in map.txt sortmap.txt mapprt.txt mapprt.csv summary.txt sumprt.txt sumprt.csv; do
  same "two-files/$f" "$drive_c/dh/two-files/$f" "$reports/two-files/$f"
done
dhbatch --data-dir 'c:\dh\stats-worked' stats > /dev/null 2>&1 || fail "stats exited $?"
for f in statprt.txt statprt.csv; do
  same "stats-worked/$f" "$drive_c/dh/stats-worked/$f" "$reports/stats-worked/$f"
done

# The default data directory: created, given the shipped files from beside the program, and the
# assessment's digest the same as the Linux dhbatch's but for the folder it names.
export SOURCE_DATE_EPOCH=946684800
dhbatch terms defaults > /dev/null 2>&1 || fail "terms defaults in c:\\datehunt\\ exited $?"
for f in criteria.txt dhhelp.txt DATEHUNT.BMP datewrds.txt dateshrt.txt; do
  cmp -s "$SOURCE_DIR/data/$f" "$drive_c/datehunt/$f" || fail "c:\\datehunt\\ lacks the shipped $f"
done
dhbatch assess samples > "$work/windows.digest" 2> "$work/windows.err" \
  || { fail "assess in c:\\datehunt\\ exited $?"; cat "$work/windows.err"; }
for f in scanprt.txt scanprt.csv scanstat.txt; do
  same "c:\\datehunt\\$f" "$drive_c/datehunt/$f" "$expected_root/default/$f"
done
# A second scan replaces the outputs that are there: the rename over an existing file.
printf 'OLD\r\n' > "$drive_c/datehunt/scanstat.txt"
dhbatch scan --jobs 3 samples > /dev/null 2>&1 || fail "a second scan in c:\\datehunt\\ exited $?"
for f in scanprt.txt scanprt.csv scanstat.txt; do
  same "c:\\datehunt\\$f replaced" "$drive_c/datehunt/$f" "$expected_root/default/$f"
done
# The lock file datehunt.lck stays: it is the data directory's, not a run's.
ls "$drive_c/datehunt" | grep -v -x -E '[a-z]+\.(txt|csv)|DATEHUNT\.BMP|datehunt\.lck' |
  sed 's/^/left behind: /' > "$work/stray"
[ -s "$work/stray" ] && fail "$(cat "$work/stray")"

linux=$work/linux
"$DHBATCH" --data-dir "$linux" terms defaults > /dev/null 2>&1
"$DHBATCH" --data-dir "$linux" assess samples > "$work/linux.digest" 2>&1 || fail "Linux assess exited $?"
sed "s|^  $linux/|  c:\\\\datehunt\\\\|" "$work/linux.digest" > "$work/linux.windows-digest"
cmp -s "$work/linux.windows-digest" "$work/windows.digest" || {
  fail "the digest of dhbatch.exe differs from the Linux one"
  diff "$work/linux.windows-digest" "$work/windows.digest" | head -20
}
[ -s "$work/windows.err" ] && fail "assess wrote on stderr: $(head -3 "$work/windows.err")"

# Names outside ASCII: a walked file, a file named on the command line, a data directory named
# by --data-dir and one named by DATEHUNT_HOME. The report is the Linux one. Wine maps the names
# of the Linux side through the locale, which must be a UTF-8 one for them.
uni=$work/uni
name=$(printf 'D\xc3\x89J\xc3\x80.cbl')
mkdir -p "$uni/src" "$work/linux-uni"
printf '       01 WS-DATE PIC 9(6).\n' > "$uni/src/$name"
printf '       01 WS-YEAR PIC 9(4).\n' > "$uni/src/plain.cbl"
cp "$SOURCE_DIR/data/criteria.txt" "$work/linux-uni/user.txt"
(cd "$work" && "$DHBATCH" --data-dir "$work/linux-uni" scan uni "uni/src/$name") > /dev/null 2>&1 \
  || fail "Linux scan of the names outside ASCII exited $?"
donnees=$(printf 'donn\xc3\xa9es') ete=$(printf '\xc3\x89T\xc3\x89')
mkdir -p "$drive_c/dh/$donnees" "$drive_c/dh/$ete"
cp "$SOURCE_DIR/data/criteria.txt" "$drive_c/dh/$donnees/user.txt"
cp "$SOURCE_DIR/data/criteria.txt" "$drive_c/dh/$ete/user.txt"
(cd "$work" && LC_ALL=C.UTF-8 dhbatch --data-dir "c:\\dh\\$donnees" scan uni "uni\\src\\$name") \
  > /dev/null 2>&1 || fail "scan with --data-dir c:\\dh\\$donnees exited $?"
(cd "$work" && LC_ALL=C.UTF-8 DATEHUNT_HOME="c:\\dh\\$ete" dhbatch scan uni "uni\\src\\$name") \
  > /dev/null 2>&1 || fail "scan with DATEHUNT_HOME=c:\\dh\\$ete exited $?"
for d in "$donnees" "$ete"; do
  for f in scanprt.txt scanprt.csv scanstat.txt; do
    same "c:\\dh\\$d\\$f" "$drive_c/dh/$d/$f" "$work/linux-uni/$f"
  done
done
grep -q "Report for uni/src/$name" "$work/linux-uni/scanprt.txt" \
  || fail "the Linux report does not hold the walked name outside ASCII"

# EBCDIC through Windows' own code pages (Wine has fewer of them than Windows: 037 and 500 among
# them): an IBM037 copy of the samples as NL-ended lines and an IBM500 one as 80-byte records,
# each read in fixed format, give the Linux reports of the ASCII samples. The folders' names
# are as long as "ascii", so that the fixed-width names compare once renamed.
if command -v iconv > /dev/null; then
  ebc=$work/ebc
  mkdir -p "$ebc/ascii" "$ebc/ib037" "$ebc/ib500" "$work/linux-ebc" "$drive_c/dh/ebc037" \
    "$drive_c/dh/ebc500"
  for f in samples/*; do
    b=$(basename "$f")
    cp "$f" "$ebc/ascii/$b"
    iconv -f ISO-8859-1 -t IBM037 "$f" | tr '\045' '\025' > "$ebc/ib037/$b"
    awk '{ printf "%-80.80s", $0 }' "$f" | iconv -f ISO-8859-1 -t IBM500 > "$ebc/ib500/$b"
  done
  for d in "$work/linux-ebc" "$drive_c/dh/ebc037" "$drive_c/dh/ebc500"; do
    cp "$SOURCE_DIR/data/criteria.txt" "$d/user.txt"
  done
  (cd "$ebc" && "$DHBATCH" --data-dir "$work/linux-ebc" scan --source-format fixed ascii) \
    > /dev/null 2>&1 || fail "Linux scan of the ASCII samples exited $?"
  (cd "$ebc" && dhbatch --data-dir 'c:\dh\ebc037' scan --source-format fixed --encoding ibm037 \
    ib037) > /dev/null 2>&1 || fail "scan --encoding ibm037 exited $?"
  (cd "$ebc" && dhbatch --data-dir 'c:\dh\ebc500' scan --source-format fixed --encoding IBM500 \
    --record-length 80 ib500) > /dev/null 2>&1 || fail "scan --encoding IBM500 exited $?"
  grep -q 'Found --> ' "$work/linux-ebc/scanprt.txt" || fail "the ASCII samples gave no hit"
  for c in 037 500; do
    for f in scanprt.txt scanprt.csv scanstat.txt; do
      posix_names "$drive_c/dh/ebc$c/$f" | sed "s|ib$c/|ascii/|g" > "$ebc/$c-$f"
      as_default "$work/linux-ebc/$f" > "$ebc/linux-$f"
      cmp -s "$ebc/$c-$f" "$ebc/linux-$f" || {
        fail "the IBM$c samples' $f differs from the ASCII one's"
        diff "$ebc/linux-$f" "$ebc/$c-$f" | head -6
      }
    done
  done
fi

# A source edited after the scan within the same second, its size unchanged: the page tells it
# changed, by the file times to 100 ns (whole seconds, as _stat gives them, would hide the edit).
stamp=$drive_c/dh/stamp
mkdir -p "$stamp/src"
printf 'DATE\r\n' > "$stamp/user.txt"
printf '       MOVE WS-DATE TO X.\r\n' > "$stamp/src/A.CBL"
touch -d '2024-01-02 03:04:05.100000000' "$stamp/src/A.CBL"
dhbatch --data-dir 'c:\dh\stamp' scan 'c:\dh\stamp\src\A.CBL' > /dev/null 2>&1 \
  || fail "scan of c:\\dh\\stamp exited $?"
printf '       MOVE WS-DATE TO Y.\r\n' > "$stamp/src/A.CBL"
touch -d '2024-01-02 03:04:05.600000000' "$stamp/src/A.CBL"
dhbatch --data-dir 'c:\dh\stamp' report --html 'c:\dh\stamp\page.html' > /dev/null 2>&1 \
  || fail "report --html of c:\\dh\\stamp exited $?"
grep -q 'This source has changed since the scan' "$stamp/page.html" \
  || fail "the page takes a source edited within the second of its scan for unchanged"

# A reader of standard output that goes (head -1) ends the run at once: status 2, not a word. The
# report is far larger than a pipe holds, so the write after head has gone fails.
for i in $(seq 1 3000); do printf '       MOVE WS-DATE TO X-%d.\r\n' "$i"; done > "$stamp/src/B.CBL"
dhbatch --data-dir 'c:\dh\stamp' scan 'c:\dh\stamp\src\B.CBL' > /dev/null 2>&1 \
  || fail "scan of B.CBL exited $?"
dhbatch --data-dir 'c:\dh\stamp' results 2> "$work/pipe.err" | head -1 > /dev/null
status=${PIPESTATUS[0]}
[ "$status" = 2 ] || fail "results | head -1 exited $status"
[ -s "$work/pipe.err" ] && fail "results | head -1 wrote on stderr: $(head -1 "$work/pipe.err")"

# A folder path of 300 characters and more, past MAX_PATH: the walk finds the file there and the
# scan reads it, through the long forms of the names (\\?\C:\...).
long_dir=$drive_c/dh/long
long_sub=$(printf 'f%.0s' $(seq 1 60))
deep_dir=$long_dir
for _ in 1 2 3 4 5; do deep_dir=$deep_dir/$long_sub; done
mkdir -p "$deep_dir" "$drive_c/dh/longdata"
printf '       MOVE WS-DATE TO X.\n' > "$deep_dir/DEEP.cbl"
printf 'DATE\n' > "$drive_c/dh/longdata/user.txt"
dhbatch --data-dir 'c:\dh\longdata' scan 'c:\dh\long' > "$work/long.out" 2> "$work/long.err" \
  || fail "scan of a folder path past MAX_PATH exited $?: $(head -3 "$work/long.err")"
grep -q '^Scanned 1 of 1 files, 1 lines, 1 hits' "$work/long.out" \
  || fail "the walk lost the file past MAX_PATH: $(cat "$work/long.out")"

[ "$failures" = 0 ] && echo "dhbatch.exe under Wine: all outputs as expected"
exit $((failures > 0))
