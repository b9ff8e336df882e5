# Progress is never silently lost, through the binary:
# - quitting in the middle of a run (SIGTERM, SIGINT, a script's quit) keeps its coins and a
#   new best, and counts no game;
# - a second copy on the same data folder is refused (exit 1, a message) and the first keeps
#   every write;
# - saves that fail under a lock held by another program are reported on stderr, written once
#   the lock is gone, and an exit while they still cannot be written is exit 1;
# - events that cannot be written (a full disk, a folder in the file's place) are reported
#   once on stderr.
# Bounded: about ten headless runs of at most 60 game seconds, plus waits of a few seconds;
# about 60 s under the sanitizer build on 2 cores.
. "$(dirname "$0")/lib/common.bash"

ARGS=(--headless --autoplay --seed 3 --size 180x320)
pref() { sqlite3 "$1/settings.sqlite3" "SELECT value FROM prefs WHERE key = '$2'"; }
json() { python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$1" "$2"; }

# A stored profile with a best of 4 and 100 coins.
printf 'frames 2\n' >"$WORK/init.script"
make_profile() {
  run init --headless --seed 3 --size 180x320 --data-dir "$1" --script "$WORK/init.script"
  expect_exit init 0
  sqlite3 "$1/settings.sqlite3" "UPDATE prefs SET value = 4 WHERE key = 'MaxScore'" \
    "UPDATE prefs SET value = 100 WHERE key = 'TotalCoins'"
}

# The built-in player on seed 3 is in the middle of its first run after 32 s, with a score
# above 4. The script then pauses the run (so nothing changes any more), dumps it and waits.
mid_script() {
  printf 'wait 32\npause\nframes 2\ndump %s\n%s\n' "$1" "$2" >"$WORK/mid.script"
}

# wait_for FILE SECONDS: until FILE exists.
wait_for() {
  local i
  for i in $(seq 1 $(($2 * 10))); do
    [ -e "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# start_bg NAME ARGS...: zorbly in the background, pid in $PID (the game's own, so a signal
# reaches it once).
start_bg() {
  local name=$1
  shift
  "$ZORBLY" "$@" >"$WORK/$name.out" 2>"$WORK/$name.err" &
  PID=$!
}

# stop SIGNAL: sends SIGNAL to $PID and waits for it (60 s at most), exit code in $RC.
stop() {
  kill -"$1" "$PID"
  local i
  for i in $(seq 1 600); do
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$PID" 2>/dev/null && { fail "the game did not end after SIG$1"; kill -KILL "$PID"; }
  wait "$PID"
  RC=$?
}

# check_kept NAME DIR DUMP: the store holds the paused run's coins on top of 100 and its score
# as the best, and no game was counted.
check_kept() {
  local score coins
  score=$(json "$3" score)
  coins=$(json "$3" levelCollectCoins)
  [ "$(json "$3" page)" = InGamePage ] && [ "$score" -gt 4 ] ||
    { fail "$1: the run was not in progress with a new best: $(cat "$3")"; return; }
  [ "$(pref "$2" TotalCoins)" = $((100 + coins)) ] || fail "$1: TotalCoins $(pref "$2" TotalCoins), expected $((100 + coins))"
  [ "$(pref "$2" MaxScore)" = "$score" ] || fail "$1: MaxScore $(pref "$2" MaxScore), expected $score"
  [ "$(pref "$2" TotalGamesPlayed)" = 0 ] || fail "$1: a quit counted as a game played"
}

# ---- Quitting mid-run: SIGTERM and SIGINT (the frame loop quits as for the close button) ----
for sig in TERM INT; do
  d="$WORK/sig$sig"
  make_profile "$d"
  mid_script "$WORK/sig$sig.json" "wait 100000"
  start_bg "sig$sig" "${ARGS[@]}" --data-dir "$d" --script "$WORK/mid.script"
  if ! wait_for "$WORK/sig$sig.json" 120; then
    fail "SIG$sig: the run never reached its dump"
    stop KILL
    continue
  fi
  if [ "$sig" = TERM ]; then
    # A second copy on the same folder while the first plays: refused, and it changes nothing.
    login_before=$(pref "$d" TotalLogin)
    events_before=$(wc -l <"$d/analytics.jsonl")
    run second "${ARGS[@]}" --data-dir "$d" --script "$WORK/init.script"
    expect_exit second 1
    expect_err second "another copy of the game is using the data folder"
    [ "$(pref "$d" TotalLogin)" = "$login_before" ] || fail "the refused copy counted a login"
    [ "$(wc -l <"$d/analytics.jsonl")" = "$events_before" ] || fail "the refused copy sent events"
  fi
  stop "$sig"
  expect_exit "sig$sig" 0
  check_kept "SIG$sig" "$d" "$WORK/sig$sig.json"
done

# The next launch shows the kept best and coins.
printf 'frames 2\ndump %s\n' "$WORK/relaunch.json" >"$WORK/relaunch.script"
run relaunch --headless --data-dir "$WORK/sigTERM" --script "$WORK/relaunch.script"
expect_exit relaunch 0
[ "$(json "$WORK/relaunch.json" bestScore)" = "$(json "$WORK/sigTERM.json" score)" ] ||
  fail "relaunch: best $(json "$WORK/relaunch.json" bestScore), expected $(json "$WORK/sigTERM.json" score)"
[ "$(json "$WORK/relaunch.json" totalCoins)" = "$(pref "$WORK/sigTERM" TotalCoins)" ] || fail "relaunch: coins differ from the store"

# A script's quit goes the same way.
make_profile "$WORK/quit"
mid_script "$WORK/quit.json" "quit"
run quit "${ARGS[@]}" --data-dir "$WORK/quit" --script "$WORK/mid.script"
expect_exit quit 0
check_kept quit "$WORK/quit" "$WORK/quit.json"

# ---- Saves under a lock held by another program ----
# hold_lock DB RELEASE_FILE: holds SQLite's write lock on DB until RELEASE_FILE exists.
hold_lock() {
  python3 - "$1" "$2" <<'PY' &
import os, sqlite3, sys, time
db, release = sys.argv[1:3]
c = sqlite3.connect(db, isolation_level=None, timeout=0)
c.execute("BEGIN EXCLUSIVE")
open(release + ".held", "w").close()
while not os.path.exists(release):
    time.sleep(0.05)
c.execute("ROLLBACK")
PY
  LOCK_PID=$!
  wait_for "$2.held" 20 || fail "the lock holder did not start"
}

# Lock held from the start; released while the run is paused: the unsaved login count is then
# written without waiting for the exit, and the quit keeps the run's coins.
d="$WORK/locked"
make_profile "$d"
login_before=$(pref "$d" TotalLogin)
hold_lock "$d/settings.sqlite3" "$WORK/release1"
mid_script "$WORK/locked.json" "wait 100000"
start_bg locked "${ARGS[@]}" --data-dir "$d" --script "$WORK/mid.script"
if wait_for "$WORK/locked.json" 120; then
  [ "$(pref "$d" TotalLogin)" = "$login_before" ] || fail "locked: a save went through the lock"
  touch "$WORK/release1"
  wait "$LOCK_PID"
  for i in $(seq 1 100); do
    [ "$(pref "$d" TotalLogin)" = $((login_before + 1)) ] && break
    sleep 0.1
  done
  [ "$(pref "$d" TotalLogin)" = $((login_before + 1)) ] || fail "locked: the login count was not saved once the lock went"
  stop TERM
else
  fail "locked: the run never reached its dump"
  touch "$WORK/release1"
  stop KILL
fi
expect_exit locked 0
expect_err locked "Settings: could not save"
expect_err locked "that could not be saved before"
check_kept locked "$d" "$WORK/locked.json"

# Lock held past the exit: the progress cannot be saved, and the exit code says so.
d="$WORK/stuck"
make_profile "$d"
coins_before=$(pref "$d" TotalCoins)
hold_lock "$d/settings.sqlite3" "$WORK/release2"
mid_script "$WORK/stuck.json" "quit"
run stuck "${ARGS[@]}" --data-dir "$d" --script "$WORK/mid.script"
touch "$WORK/release2"
wait "$LOCK_PID"
expect_exit stuck 1
expect_err stuck "Settings: could not save"
expect_err stuck "progress is lost"
[ "$(pref "$d" TotalCoins)" = "$coins_before" ] || fail "stuck: the coins were saved after all?"

# ---- Events that cannot be written: reported once each, and the game goes on ----
d="$WORK/events"
make_profile "$d"
rm -f "$d/analytics.jsonl" "$d/app_events.jsonl"
ln -s /dev/full "$d/analytics.jsonl"
mkdir "$d/app_events.jsonl"
# Long enough for the built-in player's first run to end (at 33 s on this seed), whose death is
# the first analytics event of a profile that has played before.
printf 'wait 60\n' >"$WORK/events.script"
run events "${ARGS[@]}" --data-dir "$d" --script "$WORK/events.script"
expect_exit events 0
n=$(grep -c "analytics.jsonl" "$WORK/events.err")
[ "$n" = 1 ] || fail "events: analytics.jsonl reported $n times on stderr: $(head -c 600 "$WORK/events.err")"
n=$(grep -c "app_events.jsonl" "$WORK/events.err")
[ "$n" = 1 ] || fail "events: app_events.jsonl reported $n times on stderr: $(head -c 600 "$WORK/events.err")"
[ "$(pref "$d" TotalLogin)" -ge 2 ] || fail "events: the profile was not saved"

finish
