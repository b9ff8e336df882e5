# The back key (Escape; the script's `back`) pauses a run and resumes it from the pause card,
# works as the back button of pages that have one, and does nothing elsewhere. In a real window
# (Xvfb, xdotool): Escape does the same, and the first click on a window that has just been
# given the focus acts (PLAY, RESUME) instead of being swallowed.
# Bounded: two headless runs of 14 s of frames and one windowed run of about 30 s of wall
# time; under a minute under the sanitizer build on 2 cores.
. "$(dirname "$0")/lib/common.bash"

# state FILE: "page timeScale popups" of a dump.
state() {
  python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(d.get("page"), d.get("timeScale"), len(d.get("popups", [])))' "$1" 2>/dev/null
}
# expect_state FILE "PAGE SCALE POPUPS" WHAT
expect_state() {
  local got
  got=$(state "$1")
  [ "$got" = "$2" ] || fail "$3: expected page, time scale, open popups '$2', got '${got:-no dump}'"
}

cat >"$WORK/back.script" <<SCRIPT
wait 9
back
dump $WORK/main.json
press LevelsButton
wait 0.2
dump $WORK/levels.json
back
wait 0.2
dump $WORK/levels-back.json
press PlayButton
wait 1
tap
wait 0.5
back
wait 0.5
dump $WORK/paused.json
press ResumeButton
dump $WORK/resume-pressed.json
back
wait 0.5
back
wait 0.5
dump $WORK/resumed.json
SCRIPT
run back --headless --seed 3 --size 450x800 --data-dir "$WORK/data" --script "$WORK/back.script"
expect_exit back 0
expect_state "$WORK/main.json" "MainPage 1.0 0" "back on the main page (no back button)"
expect_state "$WORK/levels.json" "LevelSelectorPage 1.0 0" "the levels page"
expect_state "$WORK/levels-back.json" "MainPage 1.0 0" "back on the levels page"
expect_state "$WORK/paused.json" "InGamePage 0.0 0" "back during a run pauses it"
expect_state "$WORK/resume-pressed.json" "InGamePage 1.0 0" "RESUME after the back key"
expect_state "$WORK/resumed.json" "InGamePage 1.0 0" "back on the pause card resumes"

# A bad `back` line is a script error before anything runs.
printf 'back now\n' >"$WORK/bad.script"
run bad --headless --data-dir "$WORK/data-bad" --script "$WORK/bad.script"
expect_exit bad 2
expect_err bad "script:1:"

# The real window: Escape through the X server, and the click that comes with the focus.
if ! command -v Xvfb >/dev/null 2>&1 || ! command -v xdotool >/dev/null 2>&1; then
  echo "SKIP (window part): Xvfb or xdotool is not installed (scripts/setup installs them)"
  finish
fi
unset SDL_VIDEODRIVER
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 1000x900x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB=$!
exec 3>&-
trap 'kill $GAME $XVFB 2>/dev/null; wait 2>/dev/null; rm -rf "$WORK"' EXIT
GAME=
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$WORK/display")
ROOT=$(xdotool search --maxdepth 0 --name '' 2>/dev/null | head -1)

# The script waits in wall time (the window paces itself); the test acts between its dumps.
cat >"$WORK/win.script" <<SCRIPT
wait 9
dump $WORK/w-main.json
wait 4
dump $WORK/w-play.json
wait 1
tap
wait 1
dump $WORK/w-run.json
wait 3
dump $WORK/w-esc.json
wait 3
dump $WORK/w-esc2.json
wait 3
dump $WORK/w-unfocused.json
wait 3
dump $WORK/w-resumed.json
SCRIPT
"$ZORBLY" --size 450x800 --seed 3 --data-dir "$WORK/data-win" --script "$WORK/win.script" \
  >"$WORK/win.out" 2>"$WORK/win.err" &
GAME=$!
WIN=$(timeout 20 xdotool search --sync --onlyvisible --pid $GAME 2>/dev/null | head -1)
[ -n "$WIN" ] || fail "no window appeared: $(tail -3 "$WORK/win.err")"
wait_for() { for _ in $(seq 400); do [ -s "$1" ] && return 0; sleep 0.1; done; return 1; }
# The focus goes elsewhere; the click that gives it back (as a window manager does) must act.
# The positions are those of PLAY and RESUME on a 450 x 800 window.
refocus_click() {
  xdotool windowfocus --sync "$ROOT"
  sleep 0.5
  xdotool windowfocus "$WIN" mousemove --window "$WIN" "$1" "$2" click 1
}
if [ -n "$WIN" ] && wait_for "$WORK/w-main.json"; then
  refocus_click 225 530
  wait_for "$WORK/w-play.json" && expect_state "$WORK/w-play.json" "InGamePage 1.0 0" "one click on PLAY after the focus came back"
  wait_for "$WORK/w-run.json" && xdotool key --window "$WIN" Escape
  wait_for "$WORK/w-esc.json" && expect_state "$WORK/w-esc.json" "InGamePage 0.0 0" "Escape during a run"
  xdotool key --window "$WIN" Escape
  wait_for "$WORK/w-esc2.json" && expect_state "$WORK/w-esc2.json" "InGamePage 1.0 0" "Escape on the pause card"
  xdotool windowfocus --sync "$ROOT"  # losing the focus pauses the run
  wait_for "$WORK/w-unfocused.json" && expect_state "$WORK/w-unfocused.json" "InGamePage 0.0 0" "the run after the focus went away"
  xdotool windowfocus "$WIN" mousemove --window "$WIN" 225 460 click 1
  wait_for "$WORK/w-resumed.json" && expect_state "$WORK/w-resumed.json" "InGamePage 1.0 0" "one click on RESUME after the focus came back"
  for f in w-play w-esc w-esc2 w-unfocused w-resumed; do [ -s "$WORK/$f.json" ] || fail "the windowed run wrote no $f.json"; done
fi
wait $GAME
RC=$?
GAME=
expect_exit win 0

finish
