# The clock behind gift timers, through the binary: moving the device's date (`clock`) moves
# `deviceTime` only; time passing with the game open (`elapse`) moves both; and a relaunch on
# an earlier device date starts the trusted clock where it stopped, not at the device's date.
# Two short seeded headless launches (seeded runs start the device clock on 2026-01-01).
. "$(dirname "$0")/lib/common.bash"

D="$WORK/data"
cat >"$WORK/first.script" <<SCRIPT
frames 2
dump $WORK/start.json
clock 86400
frames 1
dump $WORK/ahead.json
clock -172800
elapse 3600
frames 1
dump $WORK/back.json
SCRIPT
run first --headless --seed 1 --size 180x320 --data-dir "$D" --script "$WORK/first.script"
expect_exit first 0
[ -f "$D/trusted_clock" ] || fail "no trusted_clock file in the data folder after a run"

printf 'frames 2\ndump %s\n' "$WORK/relaunch.json" >"$WORK/second.script"
run second --headless --seed 1 --size 180x320 --data-dir "$D" --script "$WORK/second.script"
expect_exit second 0

# A damaged stored time: reported, the run goes on from the device clock, the file mended.
printf 'not a time' >"$D/trusted_clock"
printf 'frames 2\n' >"$WORK/third.script"
run damaged --headless --seed 1 --size 180x320 --data-dir "$D" --script "$WORK/third.script"
expect_exit damaged 0
expect_err damaged "is not a time"
grep -qE '^[0-9]+$' "$D/trusted_clock" || fail "the damaged trusted_clock file was not replaced: $(cat "$D/trusted_clock")"

python3 - "$WORK" <<'PY' || fail "clock readings (see above)"
import json, sys
w = sys.argv[1]
d = {k: json.load(open(f"{w}/{k}.json")) for k in ("start", "ahead", "back", "relaunch")}
problems = []
def near(a, b, tol=1.0): return abs(a - b) <= tol
s = d["start"]
if not near(d["ahead"]["deviceTime"] - s["deviceTime"], 86400, 2): problems.append("clock 86400 did not move the device clock")
if not near(d["ahead"]["trustedTime"], s["trustedTime"], 1): problems.append("the device date moved the trusted clock forward")
if not near(d["back"]["trustedTime"] - s["trustedTime"], 3600, 1): problems.append("elapse 3600 / clock -172800: trusted clock off")
if not near(d["back"]["deviceTime"] - s["deviceTime"], 86400 - 172800 + 3600, 2): problems.append("elapse did not move the device clock")
r = d["relaunch"]
if not r["trustedTime"] >= d["back"]["trustedTime"] - 1:  problems.append("the relaunch started the trusted clock behind where it stopped")  # stored in whole seconds
if not r["deviceTime"] < d["back"]["trustedTime"] - 3000: problems.append("fixture: the relaunch's device date should be earlier")
for k, v in d.items(): print(k, "device", v["deviceTime"], "trusted", v["trustedTime"])
for p in problems: print(p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
finish
