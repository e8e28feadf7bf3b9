#!/usr/bin/env bash
# `cmake --install` into a scratch prefix: every file in its place, the installed dhbatch answers
# --version and fills a new data directory from share/datehunt, the icons have the sizes their
# folders name, and the desktop entry, its icon and the AppStream data name each other.
set -u
: "${SOURCE_DIR:?}" "${BUILD_DIR:?}" "${CMAKE:?}" "${PROJECT_VERSION:?}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

staged=$work/staged
"$CMAKE" --install "$BUILD_DIR" --prefix "$staged" > "$work/install.log" 2>&1 \
  || { cat "$work/install.log"; echo "FAIL: cmake --install exited with an error"; exit 1; }

expected=(bin/dhbatch share/datehunt/criteria.txt share/datehunt/dhhelp.txt share/datehunt/datewrds.txt
          share/datehunt/dateshrt.txt
          share/datehunt/DATEHUNT.BMP share/doc/datehunt/copyright share/doc/datehunt/changelog.gz
          share/bash-completion/completions/dhbatch share/zsh/vendor-completions/_dhbatch
          share/fish/vendor_completions.d/dhbatch.fish)
if [ -n "${DATEHUNT:-}" ]; then
  expected+=(bin/datehunt share/datehunt/setup share/applications/org.datehunt.datehunt.desktop
             share/metainfo/org.datehunt.datehunt.metainfo.xml
             share/icons/hicolor/scalable/apps/datehunt.svg)
  for size in 16 22 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/datehunt.png")
  done
fi
if command -v help2man > /dev/null; then
  expected+=(share/man/man1/dhbatch.1.gz)
  [ -n "${DATEHUNT:-}" ] && expected+=(share/man/man1/datehunt.1.gz)
fi
for f in "${expected[@]}"; do
  [ -s "$staged/$f" ] || fail "$f is not installed"
done
[ -e "$staged/bin/setup" ] && fail "setup is on the search path; it belongs beside the shipped files"
# Only the two programs are commands: the tools beside them (the screenshot tour datehunt-tour,
# the benchmarks) are not installed anywhere.
for f in "$staged"/bin/*; do
  case $(basename "$f") in dhbatch | datehunt) ;; *) fail "bin/$(basename "$f") is installed" ;; esac
done
find "$staged" -name 'datehunt-tour*' | grep -q . && fail "the tour tool datehunt-tour is installed"
for f in "$SOURCE_DIR"/data/*; do
  cmp -s "$f" "$staged/share/datehunt/$(basename "$f")" || fail "share/datehunt/$(basename "$f") differs"
done

# The installed programs run from the prefix and find their shipped files there.
[ "$("$staged/bin/dhbatch" --version)" = "dhbatch $PROJECT_VERSION" ] || fail "dhbatch --version"
if [ -n "${DATEHUNT:-}" ]; then
  [ "$("$staged/bin/datehunt" --version)" = "datehunt $PROJECT_VERSION" ] || fail "datehunt --version"
  [ "$("$staged/share/datehunt/setup" --version)" = "setup $PROJECT_VERSION" ] || fail "setup --version"
  # --help and --version answer without a window system to open a window on.
  for program in "$staged/bin/datehunt" "$staged/share/datehunt/setup"; do
    for option in --help --version; do
      env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY "$program" "$option" > "$work/out" 2>&1 \
        || fail "$(basename "$program") $option without a display exited $?: $(head -2 "$work/out")"
    done
  done
fi
home=$work/home
DATEHUNT_HOME=$home "$staged/bin/dhbatch" terms defaults > /dev/null 2>&1 || fail "terms defaults exited $?"
for f in criteria.txt dhhelp.txt DATEHUNT.BMP datewrds.txt dateshrt.txt; do
  cmp -s "$SOURCE_DIR/data/$f" "$home/$f" || fail "the new data directory lacks the shipped $f"
done
cmp -s "$SOURCE_DIR/data/criteria.txt" "$home/user.txt" || fail "terms defaults did not copy criteria.txt"

# Each PNG is as wide and as high as its folder says.
for png in "$staged"/share/icons/hicolor/*x*/apps/datehunt.png; do
  [ -e "$png" ] || continue
  size=$(basename "$(dirname "$(dirname "$png")")")
  header=$(od -An -tx1 -j12 -N12 "$png" | tr -d ' \n')
  want=$(printf '49484452%08x%08x' "${size%x*}" "${size#*x}")
  [ "$header" = "$want" ] || fail "$size icon: IHDR $header, not $want"
done

desktop=$staged/share/applications/org.datehunt.datehunt.desktop
metainfo=$staged/share/metainfo/org.datehunt.datehunt.metainfo.xml
if [ -e "$desktop" ]; then
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [ -e "$staged/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no icon named $icon"
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  [ -x "$staged/bin/$exec_name" ] || fail "the desktop entry starts $exec_name, which is not installed"
  grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" \
    || fail "the AppStream data does not launch $(basename "$desktop")"
  grep -q "<id>$(basename "$desktop" .desktop)</id>" "$metainfo" || fail "AppStream id and desktop file differ"
  release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)
  [ "$release" = "$PROJECT_VERSION" ] || fail "the newest AppStream release is $release, not $PROJECT_VERSION"
fi

[ "$failures" = 0 ] && echo "install tree: all checks passed"
exit $((failures > 0))
