# The profile across launches, through the binary: what a first launch stores and sends, what a
# second launch changes, and how profiles written by older versions of the game are brought up
# to date without drawing a cohort again.
. "$(dirname "$0")/lib/common.bash"

printf 'wait 1\ndump %s\n' "$WORK/dump.json" >"$WORK/short.script"
printf 'wait 1\npause\nresume\nwait 0.2\n' >"$WORK/pause.script"

# prefs DIR: the store as "key|kind|value" lines.
prefs() { sqlite3 "$1/settings.sqlite3" "SELECT key, kind, value FROM prefs ORDER BY key"; }
# pref DIR KEY: one value (empty when the key is absent).
pref() { sqlite3 "$1/settings.sqlite3" "SELECT value FROM prefs WHERE key = '$2'"; }
has_key() { [ "$(sqlite3 "$1/settings.sqlite3" "SELECT count(*) FROM prefs WHERE key = '$2'")" = 1 ]; }
count_events() { grep -c "\"event\":\"$2\"" "$1" 2>/dev/null || true; }

# ---- First launch on an empty data folder ----
D1="$WORK/first"
run first --headless --seed 11 --data-dir "$D1" --script "$WORK/short.script"
expect_exit first 0
prefs "$D1" >"$WORK/first.prefs"

python3 - "$WORK/first.prefs" "$D1/analytics.jsonl" "$D1/app_events.jsonl" "$SRC/assets/config/cohorts.json" \
  "$WORK/dump.json" <<'PY' || fail "first launch (see above)"
import json, sys
prefs_path, analytics_path, app_path, cohorts_path, dump_path = sys.argv[1:6]
rows = {}
for line in open(prefs_path):
    key, kind, value = line.rstrip("\n").split("|", 2)
    rows[key] = (kind, value)
new_profile = [
    ("MaxScore", "int", "0"), ("UnlockedLevel", "int", "1"), ("UnlockedExtremeLevel", "int", "1"),
    ("TotalCoins", "int", "0"), ("rated", "text", "False"), ("FirstFreeStars", "text", "False"),
    ("GameModeTaps", "int", "0"), ("LastTimeGift", "int", "0"), ("MusicOn", "text", "True"),
    ("SoundOn", "text", "True"), ("MusicTrack", "int", "0"), ("TotalLogin", "int", "1"),
    ("TotalGamesPlayed", "int", "0"), ("CurrentCharacter", "int", "0"), ("CharacterBatch", "int", "0"),
    ("CoinMultiplier", "int", "3"), ("Reviewed", "text", "False"), ("PlayedModes", "text", "False"),
    ("FirstGiftOpened", "text", "False"), ("DisplayModeLabel", "text", "True"),
    ("FisrtTimeInDoubleTap", "text", "True"), ("NotificationPopupStatus", "int", "0"),
    ("doubleTapTimesViewed", "int", "0"), ("EnableABTesting", "int", "1"), ("PlayedTutorial", "text", "True"),
    ("characters", "text", "[0]"), ("CompletedLevels", "text", "[]"), ("CompletedExtremeLevels", "text", "[]"),
]
problems = []
for key, kind, value in new_profile:
    if rows.get(key) != (kind, value):
        problems.append(f"{key}: stored {rows.get(key)!r}, expected {(kind, value)!r}")
for key in ("CurrentPlayerType", "CompletedChTutorial"):
    if key in rows:
        problems.append(f"{key} must not be written for a new profile")

# "FreeGiftTime": a signed 64-bit binary date; kind bits 62-63 say UTC (1) or local (2), and
# the ticks are the seeded device clock's start, 2026-01-01T00:00:00Z.
kind, text = rows.get("FreeGiftTime", ("", ""))
try:
    raw = int(text) & ((1 << 64) - 1)
    ticks, dkind = raw & ((1 << 62) - 1), raw >> 62
    epoch_ticks = 621355968000000000  # 1970-01-01 in ticks since 0001-01-01
    seconds = (ticks - epoch_ticks) / 1e7
    if kind != "text" or dkind not in (1, 2) or abs(seconds - 1767225600) > 5:
        problems.append(f"FreeGiftTime {text!r}: kind {dkind}, {seconds} s since 1970")
except ValueError:
    problems.append(f"FreeGiftTime is not a decimal integer: {text!r}")

# The mode progress: nine entries in their fixed order.
try:
    modes = [m["name"] for m in json.loads(rows["levels"][1])]
    expected = [f"{t}_Normal" for t in ("Default01", "Default02", "Default03", "LimitPlayer", "ThreePointLimit",
                                        "TimePlayer", "WallToWall", "HoldPlayer", "FlappyPlayer")]
    if modes != expected:
        problems.append(f"levels: {modes}")
except (KeyError, ValueError, TypeError) as e:
    problems.append(f"levels unreadable: {e}")

# The drawn cohort is stored with its course and controller, and announced once, after the
# main endless name of the still empty profile.
events = [json.loads(l) for l in open(analytics_path)]
names = [e["event"] for e in events]
if names[:2] != ["qelvo.MainEndlessName", "set cohort"] or names.count("set cohort") != 1:
    problems.append(f"analytics events: {names}")
else:
    if events[0]["params"] != {"PrincipalEndless": ""}:
        problems.append(f"qelvo.MainEndlessName params {events[0]['params']}")
    drawn = events[1]["params"].get("cohort name")
    cohorts = json.load(open(cohorts_path))["cohorts"]
    match = [c for c in cohorts if c["cohortName"] == drawn]
    if len(match) != 1:
        problems.append(f"set cohort names {drawn!r}, not a cohort")
    else:
        c = match[0]
        want = {"CohortId": ("int", str(c["designModeId"])), "MainEndless": ("text", c["gameplay"]["Level"]),
                "UserDefaultPlayer": ("text", c["gameplay"]["PlayerType"]),
                "isVibrationOn": ("text", "True" if c["useVibration"] else "False")}
        for key, v in want.items():
            if rows.get(key) != v:
                problems.append(f"{key}: stored {rows.get(key)!r}, the cohort {drawn} gives {v!r}")
app = [json.loads(l) for l in open(app_path)]
if [e["event"] for e in app] != ["set cohort"]:
    problems.append(f"app events: {[e['event'] for e in app]}")

dump = json.load(open(dump_path))
if dump.get("pageIndex") != 15 or dump.get("page") != "LoadingScreen":
    problems.append(f"first page {dump.get('page')!r} ({dump.get('pageIndex')!r}), expected the loading screen")
for p in problems: print(p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY

# ---- Second launch: one more login, no cohort drawn, nothing announced ----
cohort_before=$(pref "$D1" CohortId)
run second --headless --seed 12 --data-dir "$D1" --script "$WORK/short.script"
expect_exit second 0
[ "$(pref "$D1" TotalLogin)" = 2 ] || fail "second launch: TotalLogin $(pref "$D1" TotalLogin), expected 2"
[ "$(pref "$D1" CohortId)" = "$cohort_before" ] || fail "second launch changed the cohort"
[ "$(count_events "$D1/analytics.jsonl" "set cohort")" = 1 ] || fail "second launch sent \"set cohort\" again"
[ "$(count_events "$D1/app_events.jsonl" "set cohort")" = 1 ] || fail "second launch sent the app event again"

# Going to the background and coming back counts one more login.
run paused --headless --data-dir "$D1" --script "$WORK/pause.script"
expect_exit paused 0
[ "$(pref "$D1" TotalLogin)" = 4 ] || fail "launch + pause/resume: TotalLogin $(pref "$D1" TotalLogin), expected 4"

# ---- Profiles written by older versions ----
# older NAME SQL...: a copy of the first launch's store, edited, then launched once.
older() {
  local name=$1
  shift
  local d="$WORK/$name"
  mkdir -p "$d"
  sqlite3 "$D1/settings.sqlite3" ".backup '$d/settings.sqlite3'"
  for sql in "$@"; do sqlite3 "$d/settings.sqlite3" "$sql"; done
  run "$name" --headless --data-dir "$d" --script "$WORK/short.script"
  expect_exit "$name" 0
  cp "$WORK/dump.json" "$WORK/$name.dump.json"
  [ "$(count_events "$d/analytics.jsonl" "set cohort")" = 0 ] || fail "$name: a stored profile drew a cohort"
}

# Cohort 0 with the integer controller type of old and no controller name: type 7 is HoldPlayer.
older legacy_type "UPDATE prefs SET value = 0 WHERE key = 'CohortId'" \
  "DELETE FROM prefs WHERE key = 'UserDefaultPlayer'" \
  "INSERT INTO prefs (key, kind, value) VALUES ('CurrentPlayerType', 'int', 7)"
[ "$(pref "$WORK/legacy_type" UserDefaultPlayer)" = HoldPlayer ] ||
  fail "legacy type: UserDefaultPlayer '$(pref "$WORK/legacy_type" UserDefaultPlayer)', expected HoldPlayer"
has_key "$WORK/legacy_type" CurrentPlayerType && fail "legacy type: CurrentPlayerType was kept"
[ "$(pref "$WORK/legacy_type" CohortId)" = 0 ] || fail "legacy type: the cohort changed"
grep -q '"playerType":"HoldPlayer"' "$WORK/legacy_type.dump.json" ||
  fail "legacy type: the game does not use HoldPlayer: $(cat "$WORK/legacy_type.dump.json")"

# From before cohorts: the default settings and from then on cohort -1; vibration untouched.
older no_cohort "DELETE FROM prefs WHERE key = 'CohortId'" "UPDATE prefs SET value = 'False' WHERE key = 'isVibrationOn'"
read -r def_level def_type < <(python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))["defaultSettings"]["gameplay"]
print(d["Level"], d["PlayerType"])' "$SRC/assets/config/cohorts.json")
[ "$(pref "$WORK/no_cohort" CohortId)" = -1 ] || fail "no cohort: CohortId '$(pref "$WORK/no_cohort" CohortId)', expected -1"
[ "$(pref "$WORK/no_cohort" MainEndless)" = "$def_level" ] || fail "no cohort: MainEndless '$(pref "$WORK/no_cohort" MainEndless)'"
[ "$(pref "$WORK/no_cohort" UserDefaultPlayer)" = "$def_type" ] || fail "no cohort: controller '$(pref "$WORK/no_cohort" UserDefaultPlayer)'"
[ "$(pref "$WORK/no_cohort" isVibrationOn)" = False ] || fail "no cohort: the vibration preference was changed"

# Without a vibration preference: "True".
older no_vibration "DELETE FROM prefs WHERE key = 'isVibrationOn'"
[ "$(pref "$WORK/no_vibration" isVibrationOn)" = True ] || fail "no vibration key: '$(pref "$WORK/no_vibration" isVibrationOn)', expected True"

# A damaged value loads its new-profile value, says so in the log, and nothing else is lost.
mkdir -p "$WORK/damaged"
sqlite3 "$D1/settings.sqlite3" ".backup '$WORK/damaged/settings.sqlite3'"
sqlite3 "$WORK/damaged/settings.sqlite3" "UPDATE prefs SET value = 'not a list' WHERE key = 'CompletedLevels'" \
  "UPDATE prefs SET value = 57 WHERE key = 'TotalCoins'"
run damaged --headless --log --data-dir "$WORK/damaged" --script "$WORK/short.script"
expect_exit damaged 0
[ "$(pref "$WORK/damaged" CompletedLevels)" = "[]" ] || fail "damaged list: '$(pref "$WORK/damaged" CompletedLevels)'"
[ "$(pref "$WORK/damaged" TotalCoins)" = 57 ] || fail "damaged list: the coins were lost"
expect_err damaged "CompletedLevels"

finish
