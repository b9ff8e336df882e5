# Headless screenshots are PNGs of the requested --size: from the script and from
# --screenshot at the end of the run.
. "$(dirname "$0")/lib/common.bash"

cat >"$WORK/shot.script" <<SCRIPT
screenshot $WORK/first.png
wait 0.25
screenshot $WORK/later.png
SCRIPT
run shot --headless --size 320x480 --data-dir "$WORK/data" --script "$WORK/shot.script" --screenshot "$WORK/end.png"
expect_exit shot 0
for f in first later end; do
  size=$(png_size "$WORK/$f.png" 2>/dev/null)
  [ "$size" = "320 480" ] || fail "$f.png: expected a 320x480 PNG, got '${size:-no PNG}'"
done

# The default headless size is 750x1334.
run default --headless --seconds 0.1 --data-dir "$WORK/data" --screenshot "$WORK/default.png"
expect_exit default 0
size=$(png_size "$WORK/default.png" 2>/dev/null)
[ "$size" = "750 1334" ] || fail "default.png: expected 750x1334, got '${size:-no PNG}'"

# A screenshot that cannot be written is a script error naming the line.
printf 'wait 0.1\nscreenshot %s\n' "$WORK/no/such/folder/x.png" >"$WORK/bad.script"
run bad --headless --data-dir "$WORK/data" --script "$WORK/bad.script"
expect_exit bad 2 && expect_err bad "script:2: screenshot"

finish
