#!/usr/bin/env bash
# The checked-in pictures and desktop icons are what tools/draw_pictures.py draws, so the icons
# stay the same picture as DATEHUNT.BMP when either is redrawn.
set -u
: "${SOURCE_DIR:?}"
[ -n "${DH_INSTRUMENTED:-}" ] && { echo "the pictures are checked once, in the normal build"; exit 77; }
command -v python3 > /dev/null || { echo "python3 is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$SOURCE_DIR/tools/draw_pictures.py" --root "$work" || { echo "FAIL: draw_pictures.py"; exit 1; }
failures=0
while IFS= read -r f; do
  rel=${f#"$work"/}
  cmp -s "$f" "$SOURCE_DIR/$rel" || { echo "FAIL: $rel is not what draw_pictures.py draws"; failures=$((failures + 1)); }
done < <(find "$work" -type f | sort)
for f in "$SOURCE_DIR"/data/*.BMP "$SOURCE_DIR"/packaging/icons/*/*; do
  rel=${f#"$SOURCE_DIR"/}
  [ -e "$work/$rel" ] || { echo "FAIL: draw_pictures.py no longer draws $rel"; failures=$((failures + 1)); }
done
[ "$failures" = 0 ] && echo "pictures and icons as drawn"
exit $((failures > 0))
