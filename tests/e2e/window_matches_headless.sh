# The window shows what headless screenshots show. The same seeded frames are drawn in a real
# window (an Xvfb server, SDL's renderer, --fixed-frames so the frames repeat) and headless, and
# compared pixel by pixel: the main page under every course skin, a frame of a run, the pause
# card and the showcase scene. The window's pictures are read back from the renderer after the
# frame was copied to it, and the pause card once more from the X server itself (xwd), which is
# what a player sees.
# Bounded: 7 pairs of runs of at most 12 s of frames and one held window; 80-95 s under the
# sanitizer build on a busy 15-core machine, expect 3-4 minutes on 2 cores.
. "$(dirname "$0")/lib/common.bash"

for tool in Xvfb xwd; do
  if ! command -v $tool >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/setup installs xvfb and x11-apps)"
    exit 0
  fi
done
COMPARE="python3 $SRC/tests/e2e/lib/png_compare.py"
unset SDL_VIDEODRIVER
# The X and GL driver libraries keep allocations they never free (see windowed_xvfb.sh).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# One X server for every window; -displayfd picks a free display number.
exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 1024x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB=$!
exec 3>&-
trap 'kill $XVFB 2>/dev/null; wait $XVFB 2>/dev/null; rm -rf "$WORK"' EXIT
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$WORK/display")

# An assets folder whose new players all get course skin $1 (the shipped cohorts pick Candy or
# Neon at random, and no cohort shows Classic's neighbour Night).
skin_assets() {
  local dir=$WORK/assets-$1
  cp -r "$SRC/assets" "$dir"
  python3 - "$dir/config/cohorts.json" "$1" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
d["defaultSettings"]["skin"]["environmentSkin"] = sys.argv[2]
d["cohorts"] = []
json.dump(d, open(sys.argv[1], "w"))
PY
  echo "$dir"
}

# pictures NAME MODE ARGS...: runs the script $WORK/NAME.script (which writes @OUT@-*.png) in
# MODE "window" or "headless".
pictures() {
  local name=$1 mode=$2
  shift 2
  sed "s|@OUT@|$WORK/$name-$mode|g" "$WORK/$name.script" >"$WORK/$name-$mode.script"
  if [ "$mode" = window ]; then
    run "$name-$mode" --fixed-frames --size 450x800 --data-dir "$WORK/data-$name-$mode" \
      --script "$WORK/$name-$mode.script" "$@"
  else
    run "$name-$mode" --headless --size 450x800 --data-dir "$WORK/data-$name-$mode" \
      --script "$WORK/$name-$mode.script" "$@"
  fi
  expect_exit "$name-$mode" 0
}

# same NAME SHOT...: the window's and the headless pictures are equal.
same() {
  local name=$1 shot
  shift
  for shot in "$@"; do
    $COMPARE "$WORK/$name-window-$shot.png" "$WORK/$name-headless-$shot.png" ||
      fail "$name, $shot: the window's picture differs from the headless one"
  done
}

# Every course skin: the main page after the loading screen, a frame of a run, the pause card.
cat >"$WORK/skin.script" <<'SCRIPT'
wait 9
screenshot @OUT@-main.png
press PlayButton
wait 1
tap
wait 0.7
screenshot @OUT@-run.png
press PauseButton
wait 1
screenshot @OUT@-pause.png
SCRIPT
for skin in Classic Night Candy Neon; do
  assets=$(skin_assets $skin)
  cp "$WORK/skin.script" "$WORK/$skin.script"
  for mode in window headless; do pictures "$skin" $mode --seed 3 --assets "$assets"; done
  same "$skin" main run pause
done
# The two skins a new player really gets, with the shipped assets (seed 3: Neon, seed 5: Candy).
for seed in 3 5; do
  cp "$WORK/skin.script" "$WORK/seed$seed.script"
  for mode in window headless; do pictures "seed$seed" $mode --seed $seed; done
  same "seed$seed" main run pause
done

# The skins really differ, so the comparison above saw four pictures.
$COMPARE "$WORK/Classic-headless-main.png" "$WORK/Neon-headless-main.png" 2>/dev/null &&
  fail "the Classic and Neon main pages are the same picture: the skin was not applied"

# The showcase scene.
printf 'wait 2\nscreenshot @OUT@-frame.png\n' >"$WORK/showcase.script"
for mode in window headless; do pictures showcase $mode --scene showcase --seed 1; done
same showcase frame

# What the X server shows: the pause card (a still picture) is held while xwd dumps the window.
cat >"$WORK/held.script" <<SCRIPT
wait 9
press PlayButton
wait 1
tap
wait 0.7
press PauseButton
wait 1
screenshot $WORK/held.png
wait 600
SCRIPT
"$ZORBLY" --fixed-frames --size 450x800 --seed 3 --data-dir "$WORK/data-held" --script "$WORK/held.script" \
  >"$WORK/held.out" 2>"$WORK/held.err" &
GAME=$!
for _ in $(seq 600); do [ -s "$WORK/held.png" ] && break; sleep 0.1; done
sleep 0.5
xwd -name Zorbly -out "$WORK/held.xwd" 2>"$WORK/xwd.err" || fail "xwd could not dump the window: $(cat "$WORK/xwd.err")"
kill $GAME 2>/dev/null
wait $GAME 2>/dev/null
if [ -s "$WORK/held.xwd" ]; then
  $COMPARE "$WORK/held.xwd" "$WORK/seed3-headless-pause.png" ||
    fail "the window on the X server does not show the headless picture of the pause card"
fi

finish
