# The game-over offers as a player stuck on a level meets them, headless, on the shipped scene
# with level 1 swapped for a course that kills the ball at once (start, a spike layer, finish;
# fixtures/offer_labels), so every run is lost the same way:
# - level 1 lost again and again: the free-coins label is not offered after the 1st and 2nd
#   lost runs and is offered after the 3rd or the 4th (the threshold is drawn per launch);
#   the skip-level label is offered from the 3rd death on the same level;
# - GOFreeStarsLabelButton with --ads reward: 25 coins paid after the video, the earned label
#   shows "+25" and the coin display counts up to 25 step by step; "qelvo.LabelPressed" sent;
# - GOSkipLevelLabelButton: after the video level 2 is unlocked in the list.
# Checked through dumps and the analytics file; pictures stay in $WORK for a look by hand.
# Bounded: one headless run of about 45 game seconds.
. "$(dirname "$0")/lib/common.bash"

cp -r "$SRC/assets" "$WORK/assets"
cp "$SRC/tests/e2e/fixtures/offer_labels/"*.txt "$WORK/assets/Levels/"

d=$WORK
{
  printf 'wait 9\npress LevelsButton\nwait 0.5\npress Level01/PlayButton\n'
  for i in 1 2 3 4; do
    printf 'until page GameOverPage 15\nwait 1.5\ndump %s/lost%d.json\nscreenshot %s/lost%d.png\n' "$d" $i "$d" $i
    [ $i -lt 4 ] && printf 'press RetryButton\n'
  done
  printf 'press GOFreeStarsLabelButton\nwait 4.2\n'
  for i in $(seq 1 10); do printf 'frames 4\ndump %s/count%02d.json\n' "$d" $i; done
  printf 'wait 1\nscreenshot %s/paid.png\n' "$d"
  printf 'press GOSkipLevelLabelButton\nwait 5\ndump %s/skipped.json\nscreenshot %s/skipped.png\n' "$d" "$d"
} >"$WORK/offers.script"
run offers --headless --seed 4 --size 450x800 --ads reward --assets "$WORK/assets" --data-dir "$WORK/data" \
  --script "$WORK/offers.script"
expect_exit offers 0

python3 - "$d" >"$WORK/why" <<'PY' || fail "$(cat "$WORK/why")"
import glob, json, sys
d = sys.argv[1]
def load(n): return json.load(open(f"{d}/{n}.json"))
OFFERS = "/Canvas/UIManager/GameOverPage/Content/Offers/"
def offers(dump):
    return sorted({k[len(OFFERS):].split("/")[0] for k in dump["texts"] if k.startswith(OFFERS)})
why = []
lost = [load(f"lost{i}") for i in range(1, 5)]
for i, dump in enumerate(lost, 1):
    if dump["page"] != "GameOverPage": why.append(f"lost run {i}: page {dump['page']}")
shown = [offers(x) for x in lost]
free = ["GOFreeStarsLabel" in s for s in shown]
if free[0] or free[1]: why.append(f"free coins offered before the 3rd lost run: {shown}")
if not (free[2] or free[3]): why.append(f"free coins not offered after the 3rd or 4th lost run: {shown}")
skip = ["GOSkipLevelLabel" in s for s in shown]
if skip != [False, False, True, True]: why.append(f"skip offered after runs {skip} (3rd and 4th wanted): {shown}")
if any(len(s) > 2 for s in shown): why.append(f"more than two cards: {shown}")

before = lost[3]["totalCoins"]
counts = [load(f"count{i:02d}") for i in range(1, 11)]
if counts[0]["totalCoins"] != before + 25: why.append(f"coins {before} -> {counts[0]['totalCoins']} after the video")
shown_coins = [int(c["texts"]["/Canvas/UIManager/GameOverPage/Content/CoinsPill/Coins"]) for c in counts]
if shown_coins != sorted(shown_coins) or len(set(shown_coins)) < 3 or shown_coins[-1] != before + 25:
    why.append(f"the coin display did not count up to {before + 25}: {shown_coins}")
if counts[0]["texts"].get("/Canvas/UIManager/GameOverPage/Content/CoinsPill/EarnedLabel/Value") != "25":
    why.append("the earned label does not show 25")
if "GOFreeStarsLabel" in offers(counts[-1]): why.append("the free-coins card stays after the reward")

pressed = [json.loads(l) for l in open(f"{d}/data/analytics.jsonl") if '"qelvo.LabelPressed"' in l]
names = [p["params"].get("LabelName") for p in pressed]
if names[:1] != ["25 COINS FOR A VIDEO"]: why.append(f"label presses {names}")
if pressed and set(pressed[0]["params"]) != {"LabelName", "GameMode", "Endless", "TotalCoins", "PlayedGames",
                                              "CurrentSessionScore"}:
    why.append(f"LabelPressed parameters {pressed[0]['params']}")

sk = load("skipped")
faces = {k.split("/Level02/", 1)[1] for k in sk["texts"] if "/StandardLevels/Level02/" in k}
if sk["page"] != "LevelSelectorPage" or not any(f.startswith("PlayButton") for f in faces):
    why.append(f"after the skip: page {sk['page']}, level 2 shows {sorted(faces)}")
if len(names) < 2: why.append("the skip press was not reported")
print("; ".join(why))
sys.exit(1 if why else 0)
PY
finish
