#!/usr/bin/env bash
# The manual pages and the shell completions name exactly the options the programs' --help
# lists, and the completions every command of `dhbatch --help`; the pages document the data
# directory's files, the environment and the exit status.
set -u
: "${BUILD_DIR:?}" "${SOURCE_DIR:?}" "${DHBATCH:?}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# options_of: the long options in the text on stdin, one a line, sorted.
options_of() { grep -o -- '--[a-z][a-z-]*[a-z]' | sort -u; }
# roff_text FILE: the page without roff's escapes for hyphens and fonts.
roff_text() { sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\&//g' "$1"; }
# same_sets WHAT WANT GOT: fails with the differences when the two option lists differ.
same_sets() {
  if ! diff <(echo "$2") <(echo "$3") > "$work/diff"; then
    fail "$1: options differ (< --help, > $1)"
    cat "$work/diff"
  fi
}

commands=$("$DHBATCH" --help | awk '/^Commands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }')
[ -n "$commands" ] || fail "dhbatch --help lists no commands"
help_options=$({ "$DHBATCH" --help; for c in $commands; do "$DHBATCH" "$c" --help; done; } | options_of)

# Completions: the options of fish are spelt `-l name`.
completions=$SOURCE_DIR/packaging/completions
same_sets bash "$help_options" "$(options_of < "$completions/dhbatch.bash")"
same_sets zsh "$help_options" "$(options_of < "$completions/_dhbatch")"
same_sets fish "$help_options" "$(sed -n '/^complete/s/.* -l \([a-z-]*\).*/--\1/p' "$completions/dhbatch.fish" | sort -u)"
for c in $commands; do
  for f in dhbatch.bash _dhbatch dhbatch.fish; do
    grep -qw -- "$c" "$completions/$f" || fail "$f does not complete the command $c"
  done
done

man_dir=$BUILD_DIR/man
if [ ! -s "$man_dir/dhbatch.1" ]; then
  echo "the manual pages are not built (help2man is not installed)"
  [ "$failures" = 0 ] && exit 77
  exit 1
fi
same_sets dhbatch.1 "$help_options" "$(roff_text "$man_dir/dhbatch.1" | options_of)"
for c in $commands; do
  grep -qx "\.SS $c" "$man_dir/dhbatch.1" || fail "dhbatch.1 has no part for the command $c"
done
# The exit status the page gives for a usage error and for a run ended by a message is the one
# dhbatch returns.
"$DHBATCH" --no-such-option > /dev/null 2>&1
usage_status=$?
"$DHBATCH" --data-dir "$work/empty" results > /dev/null 2>&1
message_status=$?
page_status() { awk -v text="$1" '$0 ~ /^\.B [0-9]+$/ { code = $2; next } code != "" && index($0, text) { print code; exit } { code = "" }' "$man_dir/dhbatch.1"; }
[ "$(page_status 'the command line is wrong')" = "$usage_status" ] \
  || fail "dhbatch.1 gives $(page_status 'the command line is wrong') for a usage error; dhbatch exits $usage_status"
[ "$(page_status "one of the program's messages")" = "$message_status" ] \
  || fail "dhbatch.1 gives $(page_status "one of the program's messages") for a run ended by a message; dhbatch exits $message_status"
pages=(dhbatch.1)
if [ -n "${DATEHUNT:-}" ] && [ -n "${SETUP:-}" ]; then
  pages+=(datehunt.1)
  gui_options=$({ "$DATEHUNT" --help; "$SETUP" --help; } | options_of)
  same_sets datehunt.1 "$gui_options" "$(roff_text "$man_dir/datehunt.1" | options_of)"
  grep -q '^\.SH SETUP' "$man_dir/datehunt.1" || fail "datehunt.1 does not document setup"
fi
for page in "${pages[@]}"; do
  text=$(roff_text "$man_dir/$page")
  for heading in SYNOPSIS OPTIONS "EXIT STATUS" ENVIRONMENT FILES; do
    grep -q "^\.SH \"*$heading\"*\$" <<< "$text" || fail "$page has no $heading"
  done
  for word in DATEHUNT_HOME SOURCE_DATE_EPOCH user.txt scan.txt scanprt.txt statprt.csv; do
    grep -q -- "$word" <<< "$text" || fail "$page does not mention $word"
  done
  zcat "$man_dir/$page.gz" | cmp -s - "$man_dir/$page" || fail "$page.gz is not $page"
done

[ "$failures" = 0 ] && echo "manual pages and completions follow --help"
exit $((failures > 0))
