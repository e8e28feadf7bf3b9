#!/usr/bin/env bash
# The bash completion of dhbatch offers what the command line takes at each place. bash-completion's
# helpers stand in as small functions, so the test needs only bash.
set -u
: "${SOURCE_DIR:?}"
failures=0

_init_completion() {
  words=("${COMP_WORDS[@]}")
  cword=$COMP_CWORD
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
}
_filedir() { COMPREPLY=("<files$*>"); }
complete() { :; }
source "$SOURCE_DIR/packaging/completions/dhbatch.bash"

# check "WORDS ..." "EXPECTED REPLY": the last word is the one being completed.
check() {
  read -r -a COMP_WORDS <<< "$1"
  [[ $1 == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _dhbatch
  local got="${COMPREPLY[*]}"
  if [ "$got" != "$2" ]; then
    echo "FAIL: '$1' offers '$got', not '$2'"
    failures=$((failures + 1))
  fi
}

check "dhbatch " "assess scan expand model fields files terms phrases results xref summary stats report"
check "dhbatch expand --copybook-p" "--copybook-path"
check "dhbatch expand --copybook-path " "<files-d>"
check "dhbatch expand " "<files>"
check "dhbatch s" "scan summary stats"
check "dhbatch --" "--data-dir --verbose --lock-wait --help --version"
check "dhbatch --data-dir " "<files-d>"
check "dhbatch --data-dir home x" "xref"
check "dhbatch --verbose te" "terms"
check "dhbatch scan --fu" "--fuzzy"
check "dhbatch scan --fuzzy " "constrained 75 50 25"
check "dhbatch scan --fuzzy 7" "75"
check "dhbatch scan --jobs " ""
check "dhbatch scan " "<files>"
check "dhbatch assess --h" "--help --hidden --hourly-rate --hours-per-year --html --html-max-hits"
check "dhbatch stats --c" "--cost-per-line"
check "dhbatch files " "add list clear"
check "dhbatch files add " "<files>"
check "dhbatch files add --i" "--include --iinclude"
check "dhbatch terms " "list add defaults clear noise"
check "dhbatch terms add " ""
check "dhbatch terms add --" "--help"
check "dhbatch terms noise --" "--help --terms --fuzzy --include"
check "dhbatch terms noise --terms " "<files>"
check "dhbatch terms noise --fuzzy " "constrained 75 50 25"
check "dhbatch terms noise " "<files>"
check "dhbatch phrases " "add"
check "dhbatch xref --" "--help --sort-only"
check "dhbatch results " ""
check "dhbatch scan --fo" "--format"
check "dhbatch scan --format " "jsonl sarif csv"
check "dhbatch scan --fail-on " "new any"
check "dhbatch scan --type " "cobol"
check "dhbatch scan --baseline " "<files>"
check "dhbatch scan --source-root " "<files-d>"
check "dhbatch scan --no-" "--no-ignore --no-reports"
check "dhbatch assess --no-" "--no-ignore"

[ "$failures" = 0 ] && echo "bash completion as expected"
exit $((failures > 0))
