# The sound popup and the rating popup through the binary, headless, as a player uses them:
# - the main page's sound button, music and effects switched off; the game is closed;
# - the next launch keeps both off: the built-in player plays a run in which no contact sound
#   is started and the game's own effects play only at volume 0, the music stays muted;
# - a launch that chooses track 2 hears it; the level lists' 7th standard level (swapped for a
#   course that ends at once, the level_lists fixture) is won, the rating popup opens over the
#   win page, RATE opens the market link, and coming back 5 s later pays 200 coins, counted up
#   on the win page's coin display, and marks the profile as reviewed.
# Three headless runs of about 10, 20 and 35 game seconds (about 7 s under the sanitizer build).
. "$(dirname "$0")/lib/common.bash"

CONTACT="rim_hit platform_hit wall_hit trampoline"
D=$WORK/data
cp -r "$SRC/assets" "$WORK/assets"
cp "$SRC/tests/e2e/fixtures/level_lists/Level01.txt" "$WORK/assets/Levels/Level07.txt"
sed -i 's/"Level01"/"Level07"/' "$WORK/assets/Levels/Level07.txt"
pref() { sqlite3 "$D/settings.sqlite3" "SELECT value FROM prefs WHERE key = '$1'"; }

# play NAME [ARGS...]: the script on stdin.
play() {
  local name=$1
  shift
  cat >"$WORK/$name.script"
  run "$name" --headless --seed 5 --size 450x800 --assets "$WORK/assets" --data-dir "$D" --script "$WORK/$name.script" "$@"
  expect_exit "$name" 0
}

play switches <<SCRIPT
wait 9
press SoundButton
wait 0.5
press MusicToggle
press SoundToggle
wait 0.3
screenshot $WORK/switches.png
press CloseSoundButton
SCRIPT
[ "$(pref MusicOn)" = False ] && [ "$(pref SoundOn)" = False ] ||
  fail "switches not stored: MusicOn $(pref MusicOn), SoundOn $(pref SoundOn)"

play relaunch --autoplay <<SCRIPT
wait 20
dump $WORK/relaunch.json
SCRIPT
python3 - "$WORK/relaunch.json" $CONTACT <<'PY' || fail "switches after a relaunch (see above)"
import json, sys
d = json.load(open(sys.argv[1]))
a, contact = d["audio"], sys.argv[2:]
problems = []
if d["passedBaskets"] + d["score"] == 0 and not a["played"].get("jump"):
    problems.append(f"nothing was played in the run: {a['played']}")
started = {c: a["played"][c] for c in contact if c in a["played"]}
if started:
    problems.append(f"sound off, yet contact sounds were started: {started}")
effects = {k: v for k, v in a["played"].items() if not k.startswith("music")}
if not effects or any(v["audible"] for v in effects.values()):
    problems.append(f"effects must play only silently: {effects}")
if a["isSoundPlaying"] or not a["isSoundStopedByUser"] or not a["isMusicStopedByUser"]:
    problems.append(f"flags: {a}")
if a["music"]["volume"] != 0 or not a["music"]["mute"]:
    problems.append(f"music not muted: {a['music']}")
print("effects started silently:", effects)
for p in problems: print(p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY

sqlite3 "$D/settings.sqlite3" "UPDATE prefs SET value = 7 WHERE key = 'UnlockedLevel'"
play review <<SCRIPT
wait 9
press SoundButton
wait 0.5
press Track2Toggle
wait 0.3
dump $WORK/track.json
press CloseSoundButton
wait 0.3
press LevelsButton
wait 0.5
press Level07/PlayButton
until page WinPage 30
until popup ReviewPopup 5
wait 3
dump $WORK/offer.json
screenshot $WORK/review.png
press RateButton
pause
wait 5
resume
frames 3
dump $WORK/counting.json
wait 12
dump $WORK/paid.json
SCRIPT
python3 - "$WORK" <<'PY' || fail "track and rating reward (see above)"
import json, sys
w = sys.argv[1]
track, offer, counting, paid = (json.load(open(f"{w}/{n}.json")) for n in ("track", "offer", "counting", "paid"))
problems = []
m = track["audio"]["music"]
if m["clip"] != "music_game" or not m["playing"]:
    problems.append(f"track 2 chosen, the music source plays {m}")
if offer["page"] != "WinPage" or "ReviewPopup" not in offer["popups"]:
    problems.append(f"rating popup not over the win page: {offer['page']} {offer['popups']}")
def shown(d):
    return int(d["texts"]["/Canvas/UIManager/WinPage/Content/CoinsCard/Coins"])
before = offer["totalCoins"]
if paid["totalCoins"] != before + 200:
    problems.append(f"coins {before} -> {paid['totalCoins']}, expected +200")
if not before < shown(counting) < before + 200 or shown(paid) != before + 200:
    problems.append(f"coin display: {shown(offer)}, counting {shown(counting)}, then {shown(paid)}; "
                    f"expected a count from {before} up to {before + 200}")
if "ReviewPopup" in paid["popups"]:
    problems.append("the rating popup is still open after paying")
for p in problems: print(p, file=sys.stderr)
print("coins", before, "->", paid["totalCoins"])
sys.exit(1 if problems else 0)
PY
[ "$(pref Reviewed)" = True ] || fail "Reviewed is $(pref Reviewed) after the reward"
grep -q '"url": *"market://details?id=app.zorbly"' "$D/device.jsonl" || fail "RATE did not open the market link: $(cat "$D/device.jsonl")"
finish
