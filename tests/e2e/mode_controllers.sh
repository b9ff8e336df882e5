# The mode controllers in the game, headless, each mode's endless course put behind the main page
# with --player-type:
# - the limited mode: the counter counts the taps down from 5, the tap after the last is refused
#   with the "NO MORE TAPS" notice, and the die counter ends the run 3 s later (seed 2, on which
#   the falling ball passes no basket and meets no obstacle in that time);
# - the timed mode: the counter and the time bar, the time runs out after 8 s of tapping, a tap
#   then shows "TIME'S UP", and the die counter ends the run 4 s after the time-out (seed 3, for
#   the same reason);
# - the built-in player on each of the nine modes' endless courses for PLAY_SECONDS (default 45,
#   the loading screen's 8 s included): the program exits cleanly, at least one run ends, the
#   ball is between the course's walls and below its top in every dump (every second), and the
#   budget the dump gives is within its bounds.
# Cost under the sanitizer build: about 20 CPU-seconds, 12 s on two cores (JOBS=2).
. "$(dirname "$0")/lib/common.bash"

PLAY_SECONDS=${PLAY_SECONDS:-45}
JOBS=${JOBS:-2}
SIZE=180x320

python3 - "$WORK" "$PLAY_SECONDS" <<'PY'
import sys
work, secs = sys.argv[1], int(sys.argv[2])
start = ["until page MainPage", "wait 1", "press PlayButton", "frames 2"]
# Limited: five taps, then the refused one; dumps every quarter second after it.
lim = start + ["expect text Counter 5"]
for _ in range(5):
    lim += ["tap", "wait 0.25"]
lim += ["expect text Counter 0", "tap", "frames 1", "expect text NoMoreTaps/Label NO MORE TAPS"]
lim += [f"dump DIR/l{i:02d}.json\nwait 0.25" for i in range(20)]
# Timed: a tap every half second until the time is out (dumps along), then the refused tap.
tim = start + ["expect text Counter 8"]
for i in range(17):
    tim += ["tap", f"dump DIR/t{i:02d}.json", "wait 0.5"]
tim += ["tap", "frames 1", "expect text NoMoreTime/Label TIME'S UP"]
tim += [f"dump DIR/u{i:02d}.json\nwait 0.25" for i in range(20)]
auto = [f"wait 1\ndump DIR/a{i:03d}.json" for i in range(secs)]
for name, lines in (("limit", lim), ("time", tim), ("auto", auto)):
    open(f"{work}/{name}.script", "w").write("\n".join(lines) + "\n")
PY

play() {  # play SCRIPT TYPE SEED [--autoplay]
  local d="$WORK/$1-$2"
  mkdir -p "$d"
  sed "s|DIR|$d|" "$WORK/$1.script" >"$d/script"
  timeout 300 "$ZORBLY" --headless --seed "$3" --size "$SIZE" --data-dir "$d/data" --player-type "$2" \
    --script "$d/script" ${4:-} >"$d/out" 2>"$d/err"
  echo $? >"$d/rc"
}
export -f play
export WORK ZORBLY SIZE
{
  echo "limit LimitPlayer 2"
  echo "time TimePlayer 3"
  for t in Default01 Default02 Default03 TimePlayer LimitPlayer ThreePointLimit WallToWall HoldPlayer FlappyPlayer; do
    echo "auto $t 1 --autoplay"
  done
} | xargs -P "$JOBS" -L 1 bash -c 'play "$@"' _

python3 - "$WORK" "$SRC" <<'PY' || fail "see above"
import glob, json, sys
work, src = sys.argv[1], sys.argv[2]
bad = []

def dumps(d, prefix):
    return [json.load(open(f)) for f in sorted(glob.glob(f"{d}/{prefix}*.json"))]

def ran(d):
    rc = open(f"{d}/rc").read().strip()
    if rc != "0":
        bad.append(f"{d}: exit code {rc}: {open(d + '/err').read()[-600:]}")
        return False
    return True

def first(ds, pred):
    return next((x for x in ds if pred(x)), None)

# Limited: the refused tap at the first dump; dead by the die counter 3 s later, not before.
d = f"{work}/limit-LimitPlayer"
if ran(d):
    ds = dumps(d, "l")
    t0 = ds[0]["time"]
    if ds[0].get("tapsLeft") != 0 or ds[0]["isPlayerDead"]:
        bad.append(f"limited: after five taps {ds[0].get('tapsLeft')} taps left, dead {ds[0]['isPlayerDead']}")
    dead = first(ds, lambda x: x["isPlayerDead"])
    if not dead or not 2.9 <= dead["time"] - t0 <= 3.4:
        bad.append(f"limited: the run did not end 3 s after the refused tap: {[(round(x['time'] - t0, 2), x['isPlayerDead'], x.get('tapsLeft')) for x in ds]}")

# Timed: the time runs down by the clock, to 0; dead 4 s after the time-out.
d = f"{work}/time-TimePlayer"
if ran(d):
    ts, us = dumps(d, "t"), dumps(d, "u")
    if abs((ts[0]["timeLeft"] - ts[4]["timeLeft"]) - (ts[4]["time"] - ts[0]["time"])) > 0.05:
        bad.append(f"timed: the time left does not follow the clock: {[round(x['timeLeft'], 2) for x in ts]}")
    out = first(ts + us, lambda x: x.get("timeLeft") == 0)
    dead = first(us, lambda x: x["isPlayerDead"])
    if not out or not dead or not 3.9 <= dead["time"] - (out["time"] - 0.5) <= 4.8:
        bad.append(f"timed: no death 4 s after the time-out: {[(round(x['time'], 2), round(x.get('timeLeft', -1), 2), x['isPlayerDead']) for x in ts + us]}")

# Autoplay on every mode's endless course.
sys.path.insert(0, f"{src}/tests/e2e/lib")
from course import ball_limit_x
limit_x = ball_limit_x(src)  # every mode's ball has the default ball's radius
budgets = {"TimePlayer": ("timeLeft", 0, 8), "LimitPlayer": ("tapsLeft", 0, 200)}
for d in sorted(glob.glob(f"{work}/auto-*")):
    mode = d.rsplit("-", 1)[1]
    if not ran(d):
        continue
    runs = [l for l in open(f"{d}/out") if l.startswith("autoplay: run ")]
    ended = [l for l in runs if "given up" not in l]
    ds = dumps(d, "a")
    level = {x.get("level") for x in ds if x.get("page") == "InGamePage"}
    if level != {mode + "Endless"}:
        bad.append(f"{mode}: played {level}, not its endless course")
    if not ended:
        bad.append(f"{mode}: no run ended in the time ({len(runs)} given up)")
    for x in ds:
        b = x.get("ball")
        if b and (abs(b["x"]) > limit_x or b["y"] > 8):
            bad.append(f"{mode}: the ball is out of the course at {b} (frame {x['frame']})")
            break
    key = budgets.get(mode)
    if key:
        vals = [x[key[0]] for x in ds if x.get("page") == "InGamePage" and key[0] in x]
        if not vals or min(vals) < key[1] or max(vals) > key[2]:
            bad.append(f"{mode}: {key[0]} out of bounds or missing: {vals}")
    print(f"{mode}: {len(ended)} runs ended, {len(runs) - len(ended)} given up; scores "
          + " ".join(l.split()[6] for l in runs))
for b in bad:
    print("FAIL:", b)
sys.exit(1 if bad else 0)
PY
finish
