# The free gift through the binary, as a new player meets it: the main page's gift button opens
# the gift page, the first gift opens at once and pays the first gift's coins, and its countdown
# runs. Moving the device's date (`clock`) neither brings the next gift closer nor pushes it
# away; after a relaunch it still waits, and once the waiting time has really passed
# (`elapse`) the next gift opens and pays a later gift's coins. Two short seeded launches.
. "$(dirname "$0")/lib/common.bash"

D="$WORK/data"
cat >"$WORK/first.script" <<SCRIPT
until page MainPage 20
expect text GiftButton/Caption/Label FREE GIFT
press GiftButton
expect page GiftPage
press OpenGiftButton
wait 1.5
expect text EarnedLabel/Value 125
dump $WORK/opened.json
wait 1
expect text NextGiftPanel/Time 00:04:58
clock 86400
wait 0.5
dump $WORK/ahead.json
clock -172800
wait 0.5
dump $WORK/back.json
expect text NextGiftPanel/Time 00:04:57
press BackButton
expect page MainPage
dump $WORK/main.json
SCRIPT
run first --headless --seed 1 --size 180x320 --data-dir "$D" --script "$WORK/first.script"
expect_exit first 0

cat >"$WORK/second.script" <<SCRIPT
until page MainPage 20
dump $WORK/relaunch.json
elapse 300
frames 2
expect text GiftButton/Caption/Label FREE GIFT
press GiftButton
press OpenGiftButton
wait 1.5
expect text EarnedLabel/Value 25
dump $WORK/second.json
SCRIPT
run second --headless --seed 1 --size 180x320 --data-dir "$D" --script "$WORK/second.script"
expect_exit second 0

python3 - "$WORK" <<'PY' || fail "gift times (see above)"
import json, sys
w = sys.argv[1]
d = {k: json.load(open(f"{w}/{k}.json")) for k in ("opened", "ahead", "back", "main", "relaunch", "second")}
left = {k: v["nextGiftTime"] - v["trustedTime"] for k, v in d.items()}
problems = []
def near(a, b, tol): return abs(a - b) <= tol
if d["opened"]["totalCoins"] != 125: problems.append(f"first gift: {d['opened']['totalCoins']} coins, expected 125")
# Opening takes about a second (the clip, the particles' delay), so a gift is set a little
# less than 1.5 s before the dump after it.
if not 298.5 < left["opened"] < 300: problems.append("the first gift did not set the next one five minutes ahead")
if not near(left["ahead"], left["opened"] - 1.5, 0.2): problems.append("clock 86400 moved the next gift")
if not near(left["back"], left["ahead"] - 0.5, 0.2): problems.append("clock -172800 moved the next gift")
if any(d[k]["giftReady"] for k in ("opened", "ahead", "back", "main", "relaunch")): problems.append("a gift was ready before its time")
cap = d["main"]["texts"].get("/Canvas/UIManager/MainPage/Content/GiftButton/Caption/Label", "")
if not cap.startswith("00:04:"): problems.append(f"the main page's gift button reads {cap!r}, not the countdown")
if d["relaunch"]["nextGiftTime"] != d["main"]["nextGiftTime"]: problems.append("the relaunch lost the next gift time")
if not 0 < left["relaunch"] < 300: problems.append(f"after the relaunch the gift is {left['relaunch']} s away")
if d["second"]["totalCoins"] != 150: problems.append(f"second gift: {d['second']['totalCoins']} coins in all, expected 150")
if not 1798.5 < left["second"] < 1800: problems.append("the second gift did not wait the second waiting time")
for k, v in left.items(): print(k, "next gift in", round(v, 2), "s; coins", d[k]["totalCoins"])
for p in problems: print(p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
finish
