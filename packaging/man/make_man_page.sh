#!/usr/bin/env bash
# Makes a manual page from a program's own --help and --version with help2man, so the page
# cannot say other than the program does, and writes it gzipped as OUT.gz beside OUT.
#
#   make_man_page.sh OUT PROGRAM EXTRA.h2m --commands     adds each command's --help (dhbatch)
#   make_man_page.sh OUT PROGRAM EXTRA.h2m --setup SETUP  adds the setup program's --help
set -euo pipefail
out=$1 program=$2 extra=$3 mode=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Text shown as it is: roff escapes and leading control characters neutralised.
verbatim() {
  printf '.nf\n'
  sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"
  printf '.fi\n'
}

case $mode in
  --commands)
    commands=$("$program" --help | awk '/^Commands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }')
    [ -n "$commands" ] || { echo "make_man_page: $program --help lists no commands" >&2; exit 1; }
    {
      echo '[COMMANDS]'
      echo 'Each command takes the options shown with it.'
      for c in $commands; do
        echo ".SS $c"
        "$program" "$c" --help | verbatim
      done
    } > "$work/generated.h2m"
    ;;
  --setup)
    setup=$5
    {
      echo '[SETUP]'
      echo '.B setup'
      echo 'is the installer starter of a distribution folder. It is installed beside the shipped'
      echo 'files, not on the search path, because it looks for the installer in its own folder:'
      echo 'copy it into the folder with the installer.'
      echo '.PP'
      "$setup" --help | verbatim
    } > "$work/generated.h2m"
    ;;
  *)
    echo "make_man_page: unknown mode $mode" >&2
    exit 2
    ;;
esac

help2man --no-info --section 1 --include "$work/generated.h2m" --include "$extra" \
  --output "$work/page.1" "$program"
gzip -9n < "$work/page.1" > "$work/page.1.gz"
mv -f "$work/page.1" "$out"
mv -f "$work/page.1.gz" "$out.gz"
