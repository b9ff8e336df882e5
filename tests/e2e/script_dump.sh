# A script with waits, taps and dumps: the dumps have the frame, the game time and scale and
# the device clock, frames are counted exactly, and seeded runs repeat.
. "$(dirname "$0")/lib/common.bash"

cat >"$WORK/play.script" <<SCRIPT
# start-up
wait 1
tap
tap 0.25 0.75   # a tap off centre
dump $WORK/a.json
frames 0
down 0.5 0.2
up
wait 0.5
clock 3600
dump $WORK/b.json
SCRIPT
run play --headless --seed 7 --data-dir "$WORK/data" --script "$WORK/play.script"
expect_exit play 0

python3 - "$WORK/a.json" "$WORK/b.json" <<'PY' || fail "dump contents (see above)"
import json, sys
a, b = (json.load(open(p)) for p in sys.argv[1:3])
problems = []
for name, d in (("a", a), ("b", b)):
    for key in ("frame", "time", "timeScale", "deviceTime"):
        if not isinstance(d.get(key), (int, float)) or isinstance(d.get(key), bool):
            problems.append(f"{name}: {key} missing or not a number: {d.get(key)!r}")
if not problems:
    # wait 1 = 60 frames, each tap = 2 frames; down, up = 1 frame each; wait 0.5 = 30.
    if a["frame"] != 64: problems.append(f"a: frame {a['frame']}, expected 64")
    if b["frame"] != 96: problems.append(f"b: frame {b['frame']}, expected 96")
    # Seeded headless runs start the device clock on 2026-01-01T00:00:00Z and advance it
    # 1/60 s per frame; `clock 3600` moves it an hour.
    if abs(a["deviceTime"] - (1767225600 + 64 / 60)) > 1e-6: problems.append(f"a: deviceTime {a['deviceTime']}")
    if abs(b["deviceTime"] - a["deviceTime"] - (3600 + 32 / 60)) > 1e-6: problems.append(f"b: deviceTime {b['deviceTime']}")
    if a["timeScale"] == 1 and b["timeScale"] == 1:
        if abs(a["time"] - 64 / 60) > 1e-4: problems.append(f"a: time {a['time']}, expected {64/60}")
        if abs(b["time"] - a["time"] - 32 / 60) > 1e-4: problems.append(f"b: time {b['time']}")
for p in problems: print(p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY

# The same seeded script again gives the same dumps.
cp "$WORK/a.json" "$WORK/a1.json"
cp "$WORK/b.json" "$WORK/b1.json"
run again --headless --seed 7 --data-dir "$WORK/data2" --script "$WORK/play.script"
expect_exit again 0
# Memory figures are the process's, not the game's, and may differ from run to run.
python3 - "$WORK/a.json" "$WORK/a1.json" "$WORK/b.json" "$WORK/b1.json" <<'PY' || fail "seeded runs gave different dumps"
import json, sys
def game(p):
    d = json.load(open(p))
    for k in ("heapBytes", "residentBytes"): d.pop(k, None)
    return d
a, a1, b, b1 = (game(p) for p in sys.argv[1:5])
sys.exit(0 if a == a1 and b == b1 else 1)
PY

# `until page` runs frames until the page is up and no longer: one frame earlier the loading
# screen still counts. The dump lists what the player reads there, by object path.
cat >"$WORK/until.script" <<SCRIPT
until page MainPage 20
expect page MainPage
expect text BestScorePill/BestScore Best Score: 0
expect text /Canvas/UIManager/MainPage/Content/PlayButton/Label PLAY
dump $WORK/c.json
SCRIPT
run until --headless --seed 7 --data-dir "$WORK/data3" --script "$WORK/until.script"
expect_exit until 0
if [ -f "$WORK/c.json" ]; then
  FRAME=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["frame"])' "$WORK/c.json")
  printf 'frames %s\ndump %s\n' "$((FRAME - 1))" "$WORK/d.json" >"$WORK/before.script"
  run before --headless --seed 7 --data-dir "$WORK/data4" --script "$WORK/before.script"
  expect_exit before 0
  python3 - "$WORK/c.json" "$WORK/d.json" <<'PY' || fail "until page / texts (see above)"
import json, sys
c, d = (json.load(open(p)) for p in sys.argv[1:3])
problems = []
if c.get("page") != "MainPage": problems.append(f"c: page {c.get('page')!r}")
if d.get("page") != "LoadingScreen": problems.append(f"one frame before: page {d.get('page')!r}, expected LoadingScreen")
texts = c.get("texts")
if not isinstance(texts, dict): problems.append(f"c: texts {texts!r}")
else:
    want = {"/Canvas/UIManager/MainPage/Content/BestScorePill/BestScore": "Best Score: 0",
            "/Canvas/UIManager/MainPage/Content/PlayButton/Label": "PLAY"}
    for k, v in want.items():
        if texts.get(k) != v: problems.append(f"c: texts[{k}] = {texts.get(k)!r}, expected {v!r}")
    if any("/LoadingScreen/" in k for k in texts): problems.append("c: texts of a hidden page are listed")
if c.get("popups") != []: problems.append(f"c: popups {c.get('popups')!r}")
for p in problems: print(p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
else
  fail "until: no dump"
fi

# A script from standard input; quit ends the run at once with exit code 0.
printf 'dump %s\nquit\ndump %s\n' "$WORK/before.json" "$WORK/after.json" |
  timeout 120 "$ZORBLY" --headless --data-dir "$WORK/data" --script - >"$WORK/stdin.out" 2>"$WORK/stdin.err"
RC=$?
expect_exit stdin 0
[ -f "$WORK/before.json" ] || fail "stdin script: no dump before quit"
[ -e "$WORK/after.json" ] && fail "stdin script: the command after quit ran"

finish
