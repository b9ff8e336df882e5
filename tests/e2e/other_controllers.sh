# The six template controllers, each started in the level test scene with --controller and
# played for a few seconds: the run ends cleanly and the ball moves by its controller's rule.
. "$(dirname "$0")/lib/common.bash"

cat >"$WORK/play.txt" <<SCRIPT
wait 0.5
dump $WORK/a.json
tap
wait 0.5
dump $WORK/b.json
down
wait 0.4
dump $WORK/c.json
up
wait 0.4
dump $WORK/d.json
SCRIPT

# What each controller's rule says the dumps must show.
cat >"$WORK/check.py" <<'PY'
import json, sys
name, work = sys.argv[1], sys.argv[2]
d = {k: json.load(open(f"{work}/{k}.json")) for k in "abcd"}
for k, v in d.items():
    assert v.get("playerType") == "Default01" and not v["isPlayerDead"], f"{k}: the ball is not playing: {v}"
x = {k: v["ball"]["x"] for k, v in d.items()}
y = {k: v["ball"]["y"] for k, v in d.items()}
body = {k: v["ballTurn"]["body"] for k, v in d.items()}
visual = {k: v["ballTurn"]["visual"] for k, v in d.items()}
def turned(a, b): return abs(body[b] - body[a]) > 5
straight = all(abs(v) < 0.05 for v in x.values())
if name == "Boomerang":
    # The opening tap stopped the spin; the next tap starts it; the one after stops it again.
    assert straight, f"pushes go straight up: {x}"
    assert abs(body["a"]) < 0.01, f"spin not stopped by the opening tap: {body}"
    assert turned("b", "c"), f"the second tap did not start the spin: {body}"
    assert not turned("c", "d"), f"the third tap did not stop the spin: {body}"
elif name == "DoublePairs":
    assert straight and all(abs(v) < 0.01 for v in body.values()), f"straight up, the body never turns: {x} {body}"
    assert y["b"] > y["a"], f"the tap did not lift the ball: {y}"
elif name == "Egyptian":
    # A constant fall with gravity off; the tilt stays inside its limits.
    assert straight and y["a"] > y["b"] > y["c"] > y["d"], f"not falling: {y}"
    speed = (y["a"] - y["d"]) / 1.35
    assert 2.2 < speed < 3.0, f"fall speed {speed}"
    assert all(-35 <= v <= 35 for v in body.values()) and turned("a", "b"), f"tilt: {body}"
elif name == "FlipFlopPlayer":
    assert straight and y["b"] > y["a"], f"the tap did not push straight up: {x} {y}"
    assert turned("a", "b") and turned("b", "c"), f"the body does not turn: {body}"
elif name == "ReversePlayer":
    # Gravity pulls up, taps push down; the visual spins, the body does not.
    assert straight and y["b"] < y["a"] and y["d"] > y["c"] - 3, f"taps push down, gravity lifts: {y}"
    assert all(abs(v) < 0.01 for v in body.values()) and abs(visual["b"] - visual["a"]) > 5, f"spin: {body} {visual}"
elif name == "SpinAround":
    # Anticlockwise while released, clockwise while held; a steady descent.
    assert y["a"] > y["b"] > y["c"] > y["d"], f"not moving down the course: {y}"
    assert body["b"] > body["a"] and body["c"] < body["b"] and body["d"] > body["c"], f"turning: {body}"
PY

for c in Boomerang DoublePairs Egyptian FlipFlopPlayer ReversePlayer SpinAround; do
  rm -f "$WORK"/[abcd].json
  run "$c" --headless --seed 3 --scene level_test --level Level01 --controller "$c" --script "$WORK/play.txt" \
    --data-dir "$WORK/data-$c"
  expect_exit "$c" 0 || continue
  if ! out=$(python3 "$WORK/check.py" "$c" "$WORK" 2>&1); then fail "$c: $out"; fi
  [ -s "$WORK/$c.err" ] && fail "$c: the run wrote to stderr: $(head -c 400 "$WORK/$c.err")"
done

# A name that is no template: a clear usage error.
run unknown --headless --seconds 1 --scene level_test --controller Bouncy --data-dir "$WORK/data-x"
expect_exit unknown 2
expect_err unknown 'no controller template "Bouncy"'
expect_err unknown 'SpinAround'

exit $((FAILURES > 0))
