#!/usr/bin/env bash
# The zsh and fish completions of dhbatch are valid scripts of their shells, and fish offers what
# each place of the command line takes. Each shell that is missing is left out; with neither the
# test skips.
set -u
: "${SOURCE_DIR:?}"
completions=$SOURCE_DIR/packaging/completions
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
missing=()

if command -v zsh > /dev/null; then
  zsh -n "$completions/_dhbatch" || fail "zsh reads _dhbatch with errors"
else
  missing+=(zsh)
fi

if command -v fish > /dev/null; then
  fish -n "$completions/dhbatch.fish" || fail "fish reads dhbatch.fish with errors"
  # In an empty folder, so that no file names join the offers.
  empty=$(mktemp -d)
  trap 'rm -rf "$empty"' EXIT
  # check "COMMAND LINE" "EXPECTED OFFERS, sorted"
  check() {
    local got
    got=$(cd "$empty" && fish -c "source '$completions/dhbatch.fish'; complete -C'$1'" 2>&1 |
          cut -f1 | sort | tr '\n' ' ')
    [ "${got% }" = "$2" ] || fail "fish: '$1' offers '${got% }', not '$2'"
  }
  check "dhbatch " "assess expand fields files model phrases report results scan stats summary terms xref"
  check "dhbatch expand --cop" "--copybook-ext --copybook-path"
  check "dhbatch --ver" "--verbose --version"
  check "dhbatch scan --fuzzy " "25 50 75 constrained"
  check "dhbatch scan --from" "--from-environment-division"
  check "dhbatch assess --hou" "--hourly-rate --hours-per-year"
  check "dhbatch stats --co" "--cost-per-line"
  check "dhbatch files " "add clear list"
  check "dhbatch terms " "add clear defaults list noise"
  check "dhbatch terms noise --" "--fuzzy --help --include --terms"
  check "dhbatch terms noise --fuzzy " "25 50 75 constrained"
  check "dhbatch terms add --" "--help"
  check "dhbatch phrases " "add"
  check "dhbatch xref --" "--help --sort-only"
  check "dhbatch scan --format " "csv jsonl sarif"
  check "dhbatch scan --fail-on " "any new"
  check "dhbatch scan --no-" "--no-ignore --no-reports"
  check "dhbatch assess --no-" "--no-ignore"
  check "dhbatch files add --ii" "--iinclude"
else
  missing+=(fish)
fi

[ "$failures" = 0 ] || exit 1
if [ ${#missing[@]} = 2 ]; then
  echo "neither zsh nor fish is installed"
  exit 77
fi
[ ${#missing[@]} = 1 ] && echo "${missing[0]} is not installed: its completion is not checked"
echo "shell completions as expected"
