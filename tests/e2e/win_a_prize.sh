# The win-a-prize page through the binary. A profile 10 coins short of the price (120) plays one
# run with the built-in player to the game-over page, which brings the coins past the price;
# the page is opened through the game-over page's prize offer (`GOWinAPrizeLabelButton`) and
# SPIN wins a ball of the first prize batch, takes the price and wears it at once; back
# leads to the game-over page. On the next launch the owned filter of the character page lists
# the ball and the run's ball, trail and death picture are its.
# Bounded: two short headless launches, about 8 s under the sanitizer build.
. "$(dirname "$0")/lib/common.bash"

D="$WORK/data"
printf 'frames 2\n' >"$WORK/init.script"
run init --headless --seed 3 --size 180x320 --data-dir "$D" --script "$WORK/init.script"
expect_exit init 0
sqlite3 "$D/settings.sqlite3" "UPDATE prefs SET value = 110 WHERE key = 'TotalCoins'"

# The built-in player leaves any page but the in-game and game-over pages after 40 frames, so
# the spin and the back step come within that.
cat >"$WORK/prize.script" <<SCRIPT
until page MainPage 30
until page GameOverPage 120
dump $WORK/over.json
press GOWinAPrizeLabelButton
expect page WinAPrizePage
expect text Price/Amount 120
press SpinButton
wait 0.4
dump $WORK/won.json
press BackButton
expect page GameOverPage
SCRIPT
run prize --headless --autoplay --seed 3 --size 180x320 --data-dir "$D" --script "$WORK/prize.script"
expect_exit prize 0

cat >"$WORK/next.script" <<SCRIPT
until page MainPage 30
press CharactersButton
press FilterButton
wait 1.5
expect text CharacterIndex 1/3
press BackButton
expect page MainPage
press PlayButton
wait 1
dump $WORK/run.json
open Nowhere
SCRIPT
run next --headless --seed 3 --size 180x320 --data-dir "$D" --script "$WORK/next.script"
# A page name the game lacks stops the script.
expect_exit next 2
expect_err next "script:11: open Nowhere: no page is called Nowhere"

python3 - "$WORK" "$SRC/assets/config/characters.json" <<'PY' || fail "the prize (see above)"
import json, sys
w, skins = sys.argv[1], json.load(open(sys.argv[2]))
over, won, run = (json.load(open(f"{w}/{k}.json")) for k in ("over", "won", "run"))
prize = won["winAPrize"]["prize"]
problems = []
if over["totalCoins"] < 120: problems.append(f"the run left {over['totalCoins']} coins, less than the price")
if prize not in (2, 4, 5, 6): problems.append(f"the prize {prize} is not from the first batch")
if won["totalCoins"] != over["totalCoins"] - 120: problems.append(f"{over['totalCoins']} coins became {won['totalCoins']}")
if prize not in won["characters"]: problems.append(f"the owned characters {won['characters']} lack the prize")
if won["currentCharacter"] != prize: problems.append(f"wearing {won['currentCharacter']}, not the prize")
if won["winAPrize"]["landed"]: problems.append("the prize landed before the shuffle was over")
if won["winAPrize"]["batch"] != 1: problems.append(f"the batch index is {won['winAPrize']['batch']}, expected 1")
if run["currentCharacter"] != prize or run["totalCoins"] != won["totalCoins"]:
    problems.append(f"the next launch wears {run['currentCharacter']} with {run['totalCoins']} coins")
skin = skins[prize]
want = {"index": prize, "name": skin["name"], "ball": skin["ballSkin"]["sprite"],
        "death": skin["dieParticleTexture"]["texture"], "trail": skin["trailColor"]}
if run["page"] != "InGamePage" or run["ballSkin"] != want:
    problems.append(f"the next run's ball is {run['page']} {run['ballSkin']}, expected {want}")
print("\n".join(problems))
sys.exit(1 if problems else 0)
PY

finish
