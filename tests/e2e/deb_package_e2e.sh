#!/usr/bin/env bash
# Builds the Debian package with cpack into BUILD_DIR/packages, checks its fields and contents,
# runs lintian over it, unpacks it into a scratch root and runs the unpacked dhbatch on the
# samples: its digest must equal the one of the dhbatch in the build tree.
set -u
: "${SOURCE_DIR:?}" "${BUILD_DIR:?}" "${DHBATCH:?}" "${CPACK:?}" "${PROJECT_VERSION:?}"
[ -n "${DH_INSTRUMENTED:-}" ] && { echo "a sanitizer build is not packaged"; exit 77; }
[ -n "${DATEHUNT:-}" ] || { echo "the windowed programs are not built"; exit 77; }
for tool in dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" > /dev/null || { echo "$tool is not installed"; exit 77; }
done
export SOURCE_DATE_EPOCH=946684800 LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

deb=$BUILD_DIR/packages/datehunt_${PROJECT_VERSION}_amd64.deb
rm -f "$deb"
(cd "$BUILD_DIR" && "$CPACK" -G DEB) > "$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; echo "FAIL: cpack exited with an error"; exit 1; }
[ -s "$deb" ] || { echo "FAIL: cpack made no $deb"; ls "$BUILD_DIR/packages"; exit 1; }

# The dependencies are computed from the programs' libraries.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libqt6widgets6; do
  grep -q "\\b$lib\\b" <<< "$depends" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$PROJECT_VERSION" ] || fail "Version field"

# Removing or upgrading the package runs nothing, so it never touches a user's data directory.
dpkg-deb -e "$deb" "$work/control"
for script in preinst postinst prerm postrm; do
  [ -e "$work/control/$script" ] && fail "the package has a $script script"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
for f in usr/bin/dhbatch usr/bin/datehunt usr/share/datehunt/setup usr/share/datehunt/criteria.txt \
         usr/share/doc/datehunt/copyright usr/share/doc/datehunt/changelog.gz \
         usr/share/man/man1/dhbatch.1.gz usr/share/man/man1/datehunt.1.gz \
         usr/share/applications/org.datehunt.datehunt.desktop; do
  [ -s "$root/$f" ] || fail "the package lacks /$f"
done

# The main job, once with the build tree's dhbatch and once with the unpacked one, in the same
# data directory so that the digests name the same report paths.
main_job() {
  local dhbatch=$1 out=$2 home=$work/home
  rm -rf "$home"
  (cd "$SOURCE_DIR" && "$dhbatch" --data-dir "$home" terms defaults > /dev/null &&
     "$dhbatch" --data-dir "$home" assess samples > "$out") || fail "$dhbatch assess exited $?"
}
main_job "$DHBATCH" "$work/build.digest"
main_job "$root/usr/bin/dhbatch" "$work/package.digest"
grep -q '^Files scanned:' "$work/build.digest" || fail "the build tree's digest: $(head -2 "$work/build.digest")"
cmp -s "$work/build.digest" "$work/package.digest" || {
  fail "the unpacked dhbatch gives another digest"
  diff "$work/build.digest" "$work/package.digest" | head -20
}

if command -v lintian > /dev/null; then
  lintian --fail-on error,warning "$deb" > "$work/lintian.log" 2>&1 || {
    fail "lintian"
    cat "$work/lintian.log"
  }
else
  echo "lintian is not installed: the package is not checked by it"
  [ "$failures" = 0 ] && exit 77
fi

[ "$failures" = 0 ] && echo "$(basename "$deb"): all checks passed"
exit $((failures > 0))
