# The windowed program starts on a (virtual) X display, renders frames, takes a screenshot
# from a script and quits with exit code 0.
. "$(dirname "$0")/lib/common.bash"

if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "SKIP: xvfb-run is not installed (scripts/setup installs xvfb)"
  exit 0
fi

cat >"$WORK/win.script" <<SCRIPT
wait 0.5
tap
screenshot $WORK/window.png
dump $WORK/window.json
quit
SCRIPT
unset SDL_VIDEODRIVER
# The X and GL driver libraries loaded for a real window keep allocations they never free and
# unload before the leak check can name them; leaks are checked by the headless runs.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
timeout 300 xvfb-run -a -s "-screen 0 1024x1024x24" \
  "$ZORBLY" --data-dir "$WORK/data" --size 300x500 --script "$WORK/win.script" >"$WORK/win.out" 2>"$WORK/win.err"
RC=$?
expect_exit win 0
size=$(png_size "$WORK/window.png" 2>/dev/null)
[ -n "$size" ] || fail "the windowed run wrote no PNG screenshot"
# A high-DPI drawable may be larger than the window, never smaller.
if [ -n "$size" ]; then
  set -- $size
  [ "$1" -ge 300 ] && [ "$2" -ge 500 ] || fail "window screenshot is $1x$2, expected at least 300x500"
fi
python3 -c "import json,sys; d=json.load(open(sys.argv[1])); sys.exit(0 if d['frame'] >= 32 else 1)" "$WORK/window.json" ||
  fail "windowed dump: fewer frames than the script ran"

finish
