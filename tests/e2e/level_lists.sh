# The level lists as a new player meets them, headless, on the shipped scene with the first and
# the last standard level swapped for a course that ends at once (a centre basket, then the finish; the fixtures in
# fixtures/level_lists), so no tap timing of the real courses matters:
# - main page → LEVELS: level 1 playable, level 3 (two beyond the unlocked one) does nothing;
# - level 1 played to its finish: the win page with the level's name and the coins;
# - NEXT: the list again with level 1 done, level 2 unlocked and "2%" (1 of 40, truncated);
#   level 4 does nothing, level 3 (the unlockable one) opens the unlock popup, and its video
#   (--ads reward, after a reachability check against a server of this test) unlocks it;
# - with the last standard level unlocked, its win and NEXT lead to the credits page.
# Checked through dumps and the settings store; pictures stay in $WORK for a look by hand.
# Bounded: two headless runs of about 25 and 15 game seconds.
. "$(dirname "$0")/lib/common.bash"

SERVER=
trap '[ -n "$SERVER" ] && kill "$SERVER" 2>/dev/null; rm -rf "$WORK"' EXIT
python3 "$SRC/tests/e2e/lib/test_server.py" "$WORK/port" ok &
SERVER=$!
for _ in $(seq 1 100); do [ -s "$WORK/port" ] && break; sleep 0.05; done
UP="http://127.0.0.1:$(cat "$WORK/port")/"

cp -r "$SRC/assets" "$WORK/assets"
cp "$SRC/tests/e2e/fixtures/level_lists/"*.txt "$WORK/assets/Levels/"

# play NAME: the script on stdin against the data folder $WORK/data.
play() {
  cat >"$WORK/$1.script"
  run "$1" --headless --seed 4 --size 450x800 --ads reward --assets "$WORK/assets" --data-dir "$WORK/data" \
    --reference-addresses "$UP,$UP" --script "$WORK/$1.script"
  expect_exit "$1" 0
}

d=$WORK
play first <<SCRIPT
wait 9
press LevelsButton
wait 0.5
dump $d/new.json
press Level03/LockButton
wait 0.3
dump $d/beyond.json
press Level01/PlayButton
wait 0.5
dump $d/run.json
until page WinPage 30
dump $d/win.json
wait 3
screenshot $d/win.png
expect text LevelName LEVEL 1
press NextButton
wait 0.5
dump $d/list.json
screenshot $d/list.png
expect text Progress/Percentage 2%
press Level04/LockButton
wait 0.3
dump $d/beyond2.json
press Level03/LockButton
wait 0.5
dump $d/offer.json
screenshot $d/offer.png
press WatchVideoButton
wait 6
dump $d/unlocked.json
screenshot $d/unlocked.png
SCRIPT

# check: the dumps of the first run, read together.
python3 - "$d" >"$WORK/why" <<'PY' || fail "first run: $(cat "$WORK/why")"
import json, sys
d = sys.argv[1]
def load(n): return json.load(open(f"{d}/{n}.json"))
why = []
def face(dump, level):
    """What the list shows for a level: its play number, its lock, its done tick."""
    t = {k.split("/Level%02d/" % level, 1)[1]: v for k, v in dump["texts"].items() if "/Level%02d/" % level in k}
    return ("play" if "PlayButton/Number" in t else "locked" if "LockButton/Number" in t else "?") + \
           ("+done" if t.get("Done/Tick") == "\u2713" else "")
new, beyond, run, win = load("new"), load("beyond"), load("run"), load("win")
if new["page"] != "LevelSelectorPage": why.append(f"LEVELS opened {new['page']}")
if [face(new, i) for i in (1, 2, 3)] != ["play", "locked", "locked"]: why.append(f"new faces {[face(new, i) for i in (1, 2, 3)]}")
if beyond["page"] != "LevelSelectorPage" or beyond["popups"]: why.append(f"level 3 on a new profile did something: {beyond['page']} {beyond['popups']}")
if run["page"] != "InGamePage" or run.get("currentLevel") != "Level01" or run.get("isEndless") is not False:
    why.append(f"the run: {run['page']} {run.get('currentLevel')} {run.get('isEndless')}")
if win["page"] != "WinPage": why.append(f"after the finish: {win['page']}")
coins = [v for k, v in win["texts"].items() if k.endswith("CoinsCard/Coins")]
if coins != [str(win["totalCoins"])]: why.append(f"win page coins {coins}, total {win['totalCoins']}")
lst = load("list")
if lst["page"] != "LevelSelectorPage": why.append(f"NEXT opened {lst['page']}")
if [face(lst, i) for i in (1, 2, 3, 4)] != ["play+done", "play", "locked", "locked"]:
    why.append(f"faces after the win {[face(lst, i) for i in (1, 2, 3, 4)]}")
b2, offer, unl = load("beyond2"), load("offer"), load("unlocked")
if b2["popups"]: why.append(f"level 4 opened {b2['popups']}")
if offer["popups"] != ["UnlockLevelPopup"]: why.append(f"level 3 opened {offer['popups']}")
if unl["popups"] or face(unl, 3) != "play": why.append(f"after the video: popups {unl['popups']}, level 3 {face(unl, 3)}")
if unl["network"]["popupsAsked"]: why.append(f"the reachability check failed: {unl['network']['popupsAsked']}")
print("; ".join(why))
sys.exit(1 if why else 0)
PY

# The store after the first run: two levels unlocked by play and one by the video.
python3 - "$WORK/data/settings.sqlite3" >"$WORK/why" <<'PY' || fail "store: $(cat "$WORK/why")"
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
v = dict(db.execute("select key, value from prefs where key in ('UnlockedLevel', 'CompletedLevels')"))
ok = v.get("UnlockedLevel") == 3 and v.get("CompletedLevels") == "[1]"
print(v)
sys.exit(0 if ok else 1)
PY

# The last standard level: unlocked in the store, played from the bottom of the list.
python3 - "$WORK/data/settings.sqlite3" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("update prefs set value = 30 where key = 'UnlockedLevel'")
db.commit()
PY
play last <<SCRIPT
wait 9
press LevelsButton
wait 0.5
press Level30/PlayButton
until page WinPage 30
expect text LevelName LEVEL 30
press NextButton
wait 0.5
dump $d/credits.json
SCRIPT
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); sys.exit(d["page"] != "CreditPage")' "$d/credits.json" ||
  fail "NEXT after the last level: $(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["page"])' "$d/credits.json" 2>&1)"

finish
