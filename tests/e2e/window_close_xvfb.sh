# The window's close button in the middle of a run keeps what the run earned: under Xvfb the
# built-in player plays, the script pauses and dumps a run in progress with coins earned, and
# the window is asked to close as a window manager would (WM_DELETE_WINDOW). The store must then hold the paused run's coins on top of
# the total the dump shows, and the higher of that best and the run's score. At most 50 s,
# also under the sanitizer build on 2 cores.
. "$(dirname "$0")/lib/common.bash"

for tool in xvfb-run xdotool sqlite3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 0
  fi
done

D="$WORK/data"
printf 'frames 2\n' >"$WORK/init.script"
run init --headless --seed 3 --data-dir "$D" --script "$WORK/init.script"
expect_exit init 0
sqlite3 "$D/settings.sqlite3" "UPDATE prefs SET value = 4 WHERE key = 'MaxScore'" \
  "UPDATE prefs SET value = 100 WHERE key = 'TotalCoins'"
# On the headless clock (--fixed-frames) the windowed run repeats a headless one: on a profile
# made with seed 3, seed 3's run has scored by 20 s and is still going. There the script sends the game to the background
# (the pause card) and dumps the run; the harness then closes the window while it is paused.
printf 'wait 20\npause\nframes 2\ndump %s\nwait 100000\n' "$WORK/d1.json" >"$WORK/mid.script"

cat >"$WORK/inside.sh" <<SH
"$ZORBLY" --autoplay --fixed-frames --seed 3 --size 180x320 --data-dir "$D" --script "$WORK/mid.script" >"$WORK/win.out" 2>"$WORK/win.err" &
pid=\$!
for k in 1; do
  f="$WORK/d\$k.json"
  # The dump is there once it reads as whole JSON (it may be caught half written).
  for i in \$(seq 1 1200); do
    python3 -c 'import json, sys; json.load(open(sys.argv[1]))' "\$f" 2>/dev/null && break
    sleep 0.05
  done
  if python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); sys.exit(0 if d["page"] == "InGamePage" and d.get("isPlayerDead") is False and d["levelCollectCoins"] > 0 else 1)' "\$f"; then
    cp "\$f" "$WORK/mid.json"
    win=\$(xdotool search --pid \$pid | head -1)
    [ -n "\$win" ] && python3 "$SRC/tests/e2e/lib/wm_close.py" "\$win"
    break
  fi
done
[ -e "$WORK/mid.json" ] || kill -TERM \$pid
# Only the close (or that SIGTERM) can end this run before its script's long wait.
for i in \$(seq 1 300); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
kill -0 \$pid 2>/dev/null && { echo "the window did not close" >&2; kill -KILL \$pid; }
wait \$pid
SH
unset SDL_VIDEODRIVER
# As in windowed_xvfb.sh: the X and GL libraries keep allocations the leak check cannot name.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
timeout 300 xvfb-run -a -s "-screen 0 1024x1024x24" bash "$WORK/inside.sh" 2>"$WORK/close.err"
RC=$?
expect_exit close 0

if [ ! -e "$WORK/mid.json" ]; then
  fail "no dump of the windowed run showed a run in progress with coins: $(head -c 600 "$WORK/win.err")"
  finish
fi
read -r page dead score coins total stored_best < <(python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
print(d["page"], d.get("isPlayerDead"), d["score"], d["levelCollectCoins"], d["totalCoins"], d["bestScore"])' "$WORK/mid.json")
# A run that ended before the dump has its coins in the dump's total already.
best=$((score > stored_best ? score : stored_best))
pref() { sqlite3 "$D/settings.sqlite3" "SELECT value FROM prefs WHERE key = '$1'"; }
[ "$(pref TotalCoins)" = $((total + coins)) ] || fail "close: TotalCoins $(pref TotalCoins), expected $((total + coins))"
[ "$(pref MaxScore)" = "$best" ] || fail "close: MaxScore $(pref MaxScore), expected $best"
echo "closed mid-run at score $score with $coins coins"
finish
