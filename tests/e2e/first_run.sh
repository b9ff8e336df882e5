# A new player's first launch: the loading screen counts 8 s down, the main page opens, PLAY
# starts the main endless course on the in-game page, taps reach the game, pause stops time,
# and a death ends the run with its analytics and app event.
# A second launch waits only 4 s and assigns no new cohort.
. "$(dirname "$0")/lib/common.bash"

D="$WORK/data"
cat >"$WORK/first.script" <<SCRIPT
frames 1
dump $WORK/loading.json
expect page LoadingScreen
wait 7.8
expect page LoadingScreen
wait 0.4
expect page MainPage
dump $WORK/main.json
press PlayButton
expect page InGamePage
tap 0.5 0.45
wait 0.3
tap 0.3 0.5
wait 0.3
tap 0.7 0.5
wait 0.5
screenshot $WORK/play.png
dump $WORK/play.json
press PauseButton
dump $WORK/paused.json
press ResumeButton
dump $WORK/resumed.json
SCRIPT
run first --headless --seed 11 --data-dir "$D" --script "$WORK/first.script"
expect_exit first 0

[ "$(png_size "$WORK/play.png")" = "750 1334" ] || fail "play.png is not a 750x1334 PNG"

python3 - "$WORK" "$D" <<'PY' || fail "first launch (see above)"
import json, sys
work, data = sys.argv[1], sys.argv[2]
load = lambda n: json.load(open(f"{work}/{n}.json"))
problems = []
loading, main, play, paused, resumed = (load(n) for n in ("loading", "main", "play", "paused", "resumed"))
if loading.get("pageIndex") != 15: problems.append(f"first page {loading.get('page')!r}, expected LoadingScreen (15)")
if main.get("pageIndex") != 0: problems.append(f"after 8 s page {main.get('page')!r}, expected MainPage")
if "level" in main: problems.append("a run was started before PLAY was pressed")
if play.get("page") != "InGamePage": problems.append(f"after PLAY page {play.get('page')!r}")
if not str(play.get("level", "")).startswith("MainEndless"): problems.append(f"run level {play.get('level')!r}")
if play.get("timeScale") != 1: problems.append(f"playing at time scale {play.get('timeScale')}")
if paused.get("timeScale") != 0: problems.append(f"pause left time scale {paused.get('timeScale')}")
if resumed.get("timeScale") != 1: problems.append(f"resume left time scale {resumed.get('timeScale')}")

events = [json.loads(l) for l in open(f"{data}/analytics.jsonl")]
names = [e["event"] for e in events]
sets = [e for e in events if e["event"] == "set cohort"]
if len(sets) != 1: problems.append(f"{len(sets)} 'set cohort' analytics events, expected 1: {names}")
elif sets[0]["params"].get("cohort name") not in ("ClassicBounce", "SwishFlash"):
    problems.append(f"cohort name {sets[0]['params']!r}")
app_records = [json.loads(l) for l in open(f"{data}/app_events.jsonl")]
apps = [e["event"] for e in app_records]
if apps.count("set cohort") != 1: problems.append(f"app events {apps}")

for p in problems: print(p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY

played=$(sqlite3 "$D/settings.sqlite3" "SELECT value FROM prefs WHERE key='PlayedTutorial'")
[ "$played" = "True" ] || fail "PlayedTutorial is '$played' for a new profile"

# Left alone after a few taps, the ball falls onto the course's obstacles (or comes to rest on
# a platform, so a few seeded runs are tried): the run ends on the game-over page with one
# death analytics event and the same app event.
cat >"$WORK/death.script" <<SCRIPT
frames 1
wait 8.2
press PlayButton
tap 0.5 0.45
wait 0.3
tap 0.3 0.5
wait 0.3
tap 0.7 0.5
wait 20
dump $WORK/over.json
SCRIPT
died=""
for seed in 12 13 14 15 16; do
  DD="$WORK/death$seed"
  run "death$seed" --headless --seed "$seed" --data-dir "$DD" --script "$WORK/death.script"
  expect_exit "death$seed" 0 || break
  if grep -q '"page":"GameOverPage"' "$WORK/over.json"; then died=$DD; break; fi
done
if [ -z "$died" ]; then
  fail "no seeded run ended in a death"
else
  python3 - "$WORK" "$died" <<'PY' || fail "death analytics (see above)"
import json, sys
work, data = sys.argv[1], sys.argv[2]
problems = []
over = json.load(open(f"{work}/over.json"))
events = [json.loads(l) for l in open(f"{data}/analytics.jsonl")]
app_records = [json.loads(l) for l in open(f"{data}/app_events.jsonl")]
apps = [e["event"] for e in app_records]
deaths = [e for e in events if e["event"] == "qelvo.EndlessPlayerDeath"]
app_deaths = [e for e in app_records if e["event"] == "EndlessPlayerDeath"]
if len(deaths) != 1 or len(app_deaths) != 1:
    problems.append(f"{len(deaths)} death analytics / {len(app_deaths)} death app events, expected 1 each")
else:
    p = deaths[0]["params"]
    keys = ["GameMode", "LayerIndex", "CurrentScore", "BestScore", "CurrentCharacter", "CurrentSkin"]
    if list(p) != keys: problems.append(f"death parameters {list(p)}")
    elif not (isinstance(p["LayerIndex"], str) and type(p["CurrentScore"]) is int and type(p["BestScore"]) is int):
        problems.append(f"death parameter types {p}")
    elif p["CurrentScore"] != over.get("score") or p["GameMode"] != over.get("playerType") or p["CurrentSkin"] != "OneBall":
        problems.append(f"death parameters {p} against the dump {over}")
    if app_deaths[0]["params"] != p: problems.append(f"app event {app_deaths[0]['params']} differs from {p}")
    if ("EndlessScore10" in apps) != (p.get("CurrentScore") == 10): problems.append("EndlessScore10 sent wrongly")
if over.get("page") != "GameOverPage": problems.append(f"after the death page {over.get('page')!r}")
if over.get("totalCoins") != over.get("levelCollectCoins"): problems.append("the run's coins were not added")
if over.get("bestScore") != over.get("score"): problems.append(f"best score {over.get('bestScore')} after a first run of {over.get('score')}")
for p in problems: print(p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
fi

# Second launch: 4 s, no new cohort.
cat >"$WORK/second.script" <<SCRIPT
frames 1
expect page LoadingScreen
wait 3.8
expect page LoadingScreen
wait 0.4
expect page MainPage
SCRIPT
run second --headless --seed 12 --data-dir "$D" --script "$WORK/second.script"
expect_exit second 0
n=$(grep -c '"set cohort"' "$D/analytics.jsonl")
[ "$n" = "1" ] || fail "a second launch sent 'set cohort' again ($n in all)"
logins=$(sqlite3 "$D/settings.sqlite3" "SELECT value FROM prefs WHERE key='TotalLogin'")
[ "$logins" = "2" ] || fail "TotalLogin $logins after two launches"

finish
