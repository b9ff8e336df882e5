# The game modes through the binary, headless, the way a player reaches them:
# - MODES opens the modes page with its nine panels;
# - a mode further down the list, scrolled to by dragging, opens its level list, and its first
#   level starts;
# - a mode's endless run played by the built-in player sets a best. With a copy of the assets
#   whose classic mode gives its first star at 1 point, the run earns that star: the next-star
#   popup names the next limit, the panel shows the best and the next star, the profile keeps
#   both, and the best reaches the main leaderboard.
# - every mode's first level and endless course start from its panel.
# Two headless runs of a few seconds each, then one short launch a mode (about 12 s for all).
. "$(dirname "$0")/lib/common.bash"

SERVER=
trap '[ -n "$SERVER" ] && kill "$SERVER" 2>/dev/null; rm -rf "$WORK"' EXIT
python3 "$SRC/tests/e2e/lib/test_server.py" "$WORK/server.port" ok &
SERVER=$!
for i in $(seq 1 100); do
  [ -s "$WORK/server.port" ] && break
  sleep 0.05
done
UP="http://127.0.0.1:$(cat "$WORK/server.port")/"
ARGS=(--headless --seed 3 --size 450x800 --reference-addresses "$UP,$UP")
PANELS=/Canvas/UIManager/GamemodsPage/Content/Scroll/Viewport/Content

# ---- The page, a level list further down, a level started ----
cat >"$WORK/levels.script" <<SCRIPT
until page MainPage 20
press ModesButton
expect page GamemodsPage
dump $WORK/modes.json
# Two slow drags up bring the timed mode's panel into view.
down 0.5 0.15
down 0.5 0.35
down 0.5 0.55
down 0.5 0.75
wait 0.2
up
down 0.5 0.15
down 0.5 0.35
down 0.5 0.6
wait 0.2
up
wait 1
press ModeTimePlayer/PlayLevelsButton
expect page ModLevelSelector
expect text Subtitle TIME ATTACK
expect text Level01/PlayButton/Number 1
press Level01/PlayButton
wait 0.5
expect page InGamePage
dump $WORK/level.json
SCRIPT
run levels "${ARGS[@]}" --data-dir "$WORK/levels" --script "$WORK/levels.script"
if expect_exit levels 0; then
  python3 - "$WORK/modes.json" "$WORK/level.json" "$PANELS" <<'PY' || fail "levels: $(cat "$WORK/levels.check")"
import json, sys
modes, level, panels = json.load(open(sys.argv[1])), json.load(open(sys.argv[2])), sys.argv[3]
problems = []
for t in ["Default01", "Default02", "Default03", "LimitPlayer", "ThreePointLimit", "TimePlayer", "WallToWall",
          "HoldPlayer", "FlappyPlayer"]:
    for part, want in (("Levels/Max", " / 10"), ("Endless/Current", "0")):
        got = modes["texts"].get("%s/Mode%s/%s" % (panels, t, part))
        if got != want:
            problems.append("panel %s %s reads %r, not %r" % (t, part, got, want))
if modes["texts"].get("/Canvas/UIManager/GamemodsPage/Content/Progress/Percentage") != "0%":
    problems.append("the page's percentage is not 0%")
if level.get("level") != "TimePlayerLevel01":
    problems.append("the level started is %r" % level.get("level"))
if problems:
    open(sys.argv[1].replace("modes.json", "levels.check"), "w").write("; ".join(problems))
    sys.exit(1)
PY
fi

# ---- An endless best, its star and the next-star popup ----
mkdir -p "$WORK/assets"
cp -r "$SRC/assets/." "$WORK/assets/"
python3 - "$WORK/assets/prefabs/pages/GamemodsPage.json" <<'PY' || fail "the star-limit copy of the assets could not be made"
import json, sys
page = json.load(open(sys.argv[1]))
def walk(n):
    if n.get("name") == "ModeDefault01":
        n["overrides"]["components"]["ModData"].update(firstStarLimit=1, secondStarLimit=100, thirdStarLimit=200)
        return True
    return any(walk(child) for child in n.get("children", []))
if not walk(page):
    sys.exit("no classic mode panel in the modes page")
json.dump(page, open(sys.argv[1], "w"), indent=1)
PY
cat >"$WORK/endless.script" <<SCRIPT
until page MainPage 20
press ModesButton
press ModeDefault01/PlayEndlessButton
expect page InGamePage
dump $WORK/run.json
until page GameOverPage 120
until popup NextStarPopup 3
dump $WORK/popup.json
expect text NextScore NEXT STAR AT SCORE 100
press NextStarOkButton
frames 20
press HomeButton
until page MainPage 2
press ModesButton
expect page GamemodsPage
dump $WORK/after.json
SCRIPT
run endless "${ARGS[@]}" --autoplay --assets "$WORK/assets" --data-dir "$WORK/endless" --script "$WORK/endless.script"
if expect_exit endless 0; then
  best=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["score"])' "$WORK/popup.json")
  [ "$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["level"])' "$WORK/run.json")" = Default01Endless ] ||
    fail "endless: the run did not play the mode's endless course"
  [ "$best" -ge 1 ] || fail "endless: the run scored $best"
  got=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["texts"][sys.argv[2]])' "$WORK/after.json" \
    "$PANELS/ModeDefault01/Endless/Current")
  [ "$got" = "$best" ] || fail "endless: the panel shows the best $got, the run scored $best"
  next=$(python3 -c 'import json, sys; print(repr(json.load(open(sys.argv[1]))["texts"][sys.argv[2]]))' "$WORK/after.json" \
    "$PANELS/ModeDefault01/Endless/Next")
  [ "$next" = "' | 100'" ] || fail "endless: the panel's next star reads $next"
  stored=$(sqlite3 "$WORK/endless/settings.sqlite3" "SELECT value FROM prefs WHERE key = 'levels'")
  python3 - "$stored" "$best" <<'PY' || fail "endless: the stored progress is $stored"
import json, sys
entry = json.loads(sys.argv[1])[0]
sys.exit(0 if entry["name"] == "Default01_Normal" and entry["score"] == int(sys.argv[2]) and entry["currentStars"] == "1" else 1)
PY
  posted=$(sqlite3 "$WORK/endless/games.sqlite3" "SELECT leaderboard || ' ' || score FROM scores ORDER BY rowid DESC LIMIT 1")
  [ "$posted" = "zorbly_main $best" ] || fail "endless: the last score posted is '$posted', not 'zorbly_main $best'"
fi
# ---- Every mode: its first level and its endless course start from its panel ----
# One short launch a mode: MODES, the panel's LEVELS, level 1; then the modes page again and
# the panel's ENDLESS (a new run over the one going on, as a retry starts one). The timed and
# limited modes' budgets in the dumps show their own controllers are playing.
for t in Default01 Default02 Default03 LimitPlayer ThreePointLimit TimePlayer WallToWall HoldPlayer FlappyPlayer; do
  cat >"$WORK/$t.script" <<SCRIPT
until page MainPage 20
press ModesButton
press Mode$t/PlayLevelsButton
expect page ModLevelSelector
press Level01/PlayButton
wait 1
expect page InGamePage
dump $WORK/$t.level.json
open GamemodsPage
wait 1
press Mode$t/PlayEndlessButton
wait 1
expect page InGamePage
dump $WORK/$t.endless.json
SCRIPT
  run "mode-$t" "${ARGS[@]}" --data-dir "$WORK/mode-$t" --script "$WORK/$t.script"
  expect_exit "mode-$t" 0 || continue
  python3 - "$WORK" "$t" <<'PY' || fail "mode $t: $(cat "$WORK/$t.check")"
import json, sys
w, t = sys.argv[1], sys.argv[2]
level, endless = (json.load(open(f"{w}/{t}.{k}.json")) for k in ("level", "endless"))
problems = []
if (level.get("currentLevel"), level.get("isEndless")) != (t + "Level01", False):
    problems.append(f"LEVELS then level 1 started {level.get('currentLevel')!r} (endless {level.get('isEndless')})")
if (endless.get("currentLevel"), endless.get("isEndless")) != (t + "Endless", True):
    problems.append(f"ENDLESS started {endless.get('currentLevel')!r} (endless {endless.get('isEndless')})")
budget = {"TimePlayer": "timeLeft", "LimitPlayer": "tapsLeft"}.get(t)
for key in ("timeLeft", "tapsLeft"):
    if (key in endless) != (key == budget):
        problems.append(f"the endless run's dump {'lacks' if key == budget else 'has'} {key}")
open(f"{w}/{t}.check", "w").write("; ".join(problems))
sys.exit(1 if problems else 0)
PY
done
finish
