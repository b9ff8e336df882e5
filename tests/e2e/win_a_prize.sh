# The win-a-prize page through the binary, on a profile that holds 130 coins (the price is 120):
# SPIN wins a ball of the first prize batch, takes the price, and the ball is worn at once; the
# owned filter of the character page lists it, and the next run's ball, trail and death picture
# are its. The page is opened with the script's `open` (the game-over offer that leads here is
# the way a player takes). Bounded: two short headless launches, about 10 s of frames.
. "$(dirname "$0")/lib/common.bash"

D="$WORK/data"
printf 'frames 2\n' >"$WORK/init.script"
run init --headless --seed 2 --size 180x320 --data-dir "$D" --script "$WORK/init.script"
expect_exit init 0
sqlite3 "$D/settings.sqlite3" "UPDATE prefs SET value = 130 WHERE key = 'TotalCoins'"

cat >"$WORK/prize.script" <<SCRIPT
until page MainPage 30
open WinAPrizePage
expect page WinAPrizePage
expect text Price/Amount 120
expect text CoinsPill/Coins 130
press SpinButton
wait 2
expect text CoinsPill/Coins 10
dump $WORK/won.json
press ContinueButton
expect page MainPage
press CharactersButton
press FilterButton
wait 1.5
expect text CharacterIndex 1/3
press BackButton
expect page MainPage
press PlayButton
wait 1
dump $WORK/run.json
SCRIPT
run prize --headless --seed 2 --size 180x320 --data-dir "$D" --script "$WORK/prize.script"
expect_exit prize 0

python3 - "$WORK" "$SRC/assets/config/characters.json" <<'PY' || fail "the prize (see above)"
import json, sys
w, skins = sys.argv[1], json.load(open(sys.argv[2]))
won, run = (json.load(open(f"{w}/{k}.json")) for k in ("won", "run"))
prize = won["winAPrize"]["prize"]
problems = []
if prize not in (2, 4, 5, 6): problems.append(f"the prize {prize} is not from the first batch")
if won["totalCoins"] != 10: problems.append(f"{won['totalCoins']} coins after the prize, expected 130 - 120")
if prize not in won["characters"]: problems.append(f"the owned characters {won['characters']} lack the prize")
if won["currentCharacter"] != prize: problems.append(f"wearing {won['currentCharacter']}, not the prize")
if won["winAPrize"]["batch"] != 1: problems.append(f"the batch index is {won['winAPrize']['batch']}, expected 1")
skin = skins[prize]
want = {"index": prize, "name": skin["name"], "ball": skin["ballSkin"]["sprite"],
        "death": skin["dieParticleTexture"]["texture"], "trail": skin["trailColor"]}
if run["page"] != "InGamePage" or run["ballSkin"] != want:
    problems.append(f"the next run's ball is {run['page']} {run['ballSkin']}, expected {want}")
print("\n".join(problems))
sys.exit(1 if problems else 0)
PY

# The profile keeps it: a relaunch wears the prize. A page name the game lacks stops the script.
printf 'until page MainPage 30\ndump %s\nopen Nowhere\n' "$WORK/again.json" >"$WORK/again.script"
run again --headless --seed 2 --size 180x320 --data-dir "$D" --script "$WORK/again.script"
expect_exit again 2
expect_err again "script:3: open Nowhere: no page is called Nowhere"
python3 -c 'import json, sys; a, b = (json.load(open(f)) for f in sys.argv[1:]); sys.exit(0 if a["currentCharacter"] == b["winAPrize"]["prize"] and a["totalCoins"] == 10 else 1)' \
  "$WORK/again.json" "$WORK/won.json" || fail "the relaunch does not wear the prize"

finish
