# The end of a main endless run as a player meets it, driven by scripted taps only: a tap in
# the first jump, one more 2.5 s later to hop the ball off the start tee, and it drops down the
# course on its own. Seed 5 dies at score 3 (a continue is offered; after the continue, a tap
# every 2 s kills it again), seeds 1 and 7 die at 0 and 1 (none is). Checked through dumps, the
# analytics file and the settings store:
# - with --ads reward, ContinueButton then TapButton puts the ball back idle at the checkpoint
#   of its death layer, the tap resumes, the second death ends the run without an offer, the
#   game-over page has the score, the best (stored) and the coins, and RetryButton starts anew;
# - with --ads skip, or the video's CloseVideoButton, the run ends after the video, and
#   HomeButton goes to the main page;
# - left alone, the offer runs out after 4 s;
# - a death at score 0 or 1 goes straight to the game-over page.
# Screenshots of the offer, the tap hint and the page stay in $WORK for a look by hand.
. "$(dirname "$0")/lib/common.bash"

SIZE=360x640
# The start of every run: the loading screen, play, a tap, and the tap off the start tee.
start() { printf 'wait 9\npress PlayButton\nwait 0.5\ntap\nwait 2.5\ntap\n'; }

# play NAME SEED ADS: runs the script on stdin; its dumps and pictures go to $WORK/NAME.
play() {
  mkdir -p "$WORK/$1"
  cat >"$WORK/$1.script"
  run "$1" --headless --seed "$2" --size $SIZE --ads "$3" --data-dir "$WORK/$1/data" --script "$WORK/$1.script"
  expect_exit "$1" 0
}

# ---- watched video ----
d="$WORK/reward"
{
  start
  printf 'wait 5.9\ndump %s/a.json\nscreenshot %s/offer.png\n' "$d" "$d"
  printf 'press ContinueButton\nwait 4.5\ndump %s/b.json\nscreenshot %s/taphint.png\n' "$d" "$d"
  printf 'press TapButton\nframes 10\ndump %s/c.json\n' "$d"
  # A tap every 2 s from here gets this ball killed again within 12 s.
  for i in $(seq 1 8); do printf 'wait 2\ntap\ndump %s/p%02d.json\n' "$d" "$i"; done
  printf 'screenshot %s/gameover.png\npress RetryButton\nframes 10\ndump %s/e.json\n' "$d" "$d"
} | play reward 5 reward

# ---- video closed early, then home ----
d="$WORK/skip"
{
  start
  printf 'wait 5.9\ndump %s/a.json\npress ContinueButton\nwait 2\ndump %s/b.json\n' "$d" "$d"
  printf 'press HomeButton\nframes 5\ndump %s/c.json\n' "$d"
} | play skip 5 skip

# ---- the video closed by its close button ----
d="$WORK/closed"
{
  start
  printf 'wait 5.9\npress ContinueButton\nwait 1\ndump %s/a.json\npress CloseVideoButton\nwait 1\ndump %s/b.json\n' "$d" "$d"
} | play closed 5 reward

# ---- the offer left alone ----
d="$WORK/alone"
{
  start
  printf 'wait 3.5\n'
  for i in $(seq 1 80); do printf 'frames 6\ndump %s/p%02d.json\n' "$d" "$i"; done
} | play alone 5 reward

# ---- deaths at 0 and 1 ----
for seed in 1 7; do
  d="$WORK/low$seed"
  {
    start
    for i in $(seq 1 40); do printf 'wait 0.5\ndump %s/p%02d.json\n' "$d" "$i"; done
  } | play "low$seed" $seed reward
done

python3 - "$WORK" <<'PY' || fail "see above"
import glob, json, sqlite3, sys
work = sys.argv[1]
problems = []
def check(cond, what):
    if not cond:
        problems.append(what)
def dump(path):
    try:
        return json.load(open(path))
    except Exception as e:
        problems.append(f"{path}: {e}")
        return {}
def events(run, name):
    out = []
    for line in open(f"{work}/{run}/data/analytics.jsonl"):
        e = json.loads(line)
        if e["event"] == name:
            out.append(e["params"])
    return out
def stored(run, key):
    db = sqlite3.connect(f"{work}/{run}/data/settings.sqlite3")
    row = db.execute("select value from prefs where key = ?", (key,)).fetchone()
    return row[0] if row else None
def offered(d):
    return d.get("continueOffered") is True and d.get("popups") == ["ContinuePopup"]

# Watched video.
a, b, c, e = (dump(f"{work}/reward/{n}.json") for n in "abce")
check(offered(a) and a.get("page") == "InGamePage" and a.get("isPlayerDead") is True and a.get("score", 0) >= 2,
      f"reward: no continue offer after the death at score >= 2: {a}")
check(b.get("popups") == ["ContinuePopup"] and b.get("continueOffered") is False,
      f"reward: the tap hint is not up after the video: {b.get('popups')} {b.get('continueOffered')}")
check(b.get("isPlayerDead") is False and b.get("ballIdle") is True, f"reward: the ball is not back and idle: {b}")
check("checkpointY" in b and abs(b.get("ball", {}).get("y", 1e9) - b["checkpointY"]) < 1e-3,
      f"reward: the ball is not at its checkpoint: ball {b.get('ball')} checkpoint {b.get('checkpointY')}")
check(b.get("fromCheckpoint") is True, "reward: the continue is not recorded")
check(c.get("popups") == [] and c.get("ballIdle") is False and c.get("isPlayerDead") is False,
      f"reward: the tap did not resume play: {c}")
later = [dump(p) for p in sorted(glob.glob(f"{work}/reward/p*.json"))]
check(not any(p.get("popups") for p in later), "reward: a second continue was offered in the same run")
over = [p for p in later if p.get("page") == "GameOverPage"]
check(over, "reward: the second death did not end the run")
if over:
    g = over[-1]
    score = g.get("score", -1)
    check(score >= 2 and g.get("bestScore") == score, f"reward: game over with score {score}, best {g.get('bestScore')}")
    check(g.get("totalCoins") == g.get("levelCollectCoins"), f"reward: coins {g.get('totalCoins')} of {g.get('levelCollectCoins')}")
    check(g.get("fromCheckpoint") is False, "reward: the continue is still recorded after game over")
    check(str(stored("reward", "MaxScore")) == str(score), f"reward: stored best {stored('reward', 'MaxScore')}, score {score}")
check(e.get("page") == "InGamePage" and e.get("score") == 0 and e.get("levelCollectCoins") == 0,
      f"reward: RetryButton did not start a new run: {e.get('page')} {e.get('score')}")
pressed, rewarded = events("reward", "qelvo.ContinuePressed"), events("reward", "qelvo.ContinueRewarded")
check(pressed == [{"CurrentScore": a.get("score"), "BestScore": 0}], f"reward: qelvo.ContinuePressed {pressed}")
check(rewarded == [{"WasRewarded": True}], f"reward: qelvo.ContinueRewarded {rewarded}")

# Closed early, then home.
a, b, c = (dump(f"{work}/skip/{n}.json") for n in "abc")
check(offered(a), f"skip: no continue offer: {a}")
check(b.get("page") == "GameOverPage" and b.get("popups") == [], f"skip: the run did not end after the video: {b.get('page')}")
check(events("skip", "qelvo.ContinueRewarded") == [{"WasRewarded": False}], "skip: qelvo.ContinueRewarded")
check(c.get("page") == "MainPage", f"skip: HomeButton went to {c.get('page')}")
home = events("skip", "qelvo.HomeButtonPressed")
check(len(home) == 1 and list(home[0]) == ["GameMode", "Level", "IsEndless"] and home[0]["Level"] == 0 and
      home[0]["IsEndless"] is True and isinstance(home[0]["GameMode"], str), f"skip: qelvo.HomeButtonPressed {home}")

# Closed by its button before the end: not watched, the run ends.
a, b = (dump(f"{work}/closed/{n}.json") for n in "ab")
check(a.get("advertShowing") is True, f"closed: no video on screen after the continue: {a.get('advertShowing')}")
check(b.get("advertShowing") is False and b.get("page") == "GameOverPage", f"closed: {b.get('advertShowing')} {b.get('page')}")
check(events("closed", "qelvo.ContinueRewarded") == [{"WasRewarded": False}], "closed: qelvo.ContinueRewarded")

# Left alone: from the first dump with the offer to the first on the game-over page, 4 s.
frames = [dump(p) for p in sorted(glob.glob(f"{work}/alone/p*.json"))]
opened = next((p["frame"] for p in frames if offered(p)), None)
ended = next((p["frame"] for p in frames if p.get("page") == "GameOverPage"), None)
check(opened is not None and ended is not None, f"alone: offer at {opened}, game over at {ended}")
if opened is not None and ended is not None:
    check(234 <= ended - opened <= 246, f"alone: the offer lasted {ended - opened} frames, not 4 s")
check(not events("alone", "qelvo.ContinuePressed"), "alone: continue pressed by nobody")

# Deaths at 0 and 1.
for seed in (1, 7):
    ps = [dump(p) for p in sorted(glob.glob(f"{work}/low{seed}/p*.json"))]
    deaths = events(f"low{seed}", "qelvo.EndlessPlayerDeath")
    check(deaths and deaths[0]["CurrentScore"] <= 1, f"low{seed}: first death {deaths[:1]} (a death at 0 or 1 wanted)")
    check(not any(p.get("popups") for p in ps), f"low{seed}: a continue was offered")
    check(any(p.get("page") == "GameOverPage" for p in ps), f"low{seed}: no game-over page")

for p in problems:
    print(p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
finish
