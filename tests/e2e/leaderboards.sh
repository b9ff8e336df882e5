# Sign-in and leaderboards through the binary, with the reachability addresses pointed at a
# server this test starts on 127.0.0.1 (or at a port where nothing listens, for offline):
# - offline at launch: not signed in, the ranks button says "No Internet"; once the server
#   comes up the sign-in follows within about 5 s on the main page;
# - a best made while offline is not posted when the player signs in later;
# - a wall-to-wall best goes to its own board, a default one to the main board;
# - the posted scores survive a SIGKILL; a damaged games store is moved aside.
# Bounded: seven headless runs of at most 40 game seconds; about 20 s in all.
. "$(dirname "$0")/lib/common.bash"

SERVERS=()
trap 'for p in "${SERVERS[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$WORK"' EXIT
serve() {  # serve NAME [OPTIONS]: an answering test server; its port in $PORT
  local name=$1
  shift
  python3 "$SRC/tests/e2e/lib/test_server.py" "$WORK/$name.port" ok "$@" &
  SERVERS+=($!)
}
port_of() {
  local i
  for i in $(seq 1 100); do
    [ -s "$WORK/$1.port" ] && break
    sleep 0.05
  done
  cat "$WORK/$1.port"
}
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
# field DUMP KEY...: a value inside a dump, e.g. field d.json social isInitialized
field() {
  python3 - "$@" <<'PY'
import json, sys
v = json.load(open(sys.argv[1]))
for k in sys.argv[2:]:
    v = v[k]
print(json.dumps(v))
PY
}
scores() { sqlite3 "$1/games.sqlite3" "SELECT leaderboard || ' ' || score FROM scores ORDER BY rowid"; }
pref() { sqlite3 "$1/settings.sqlite3" "SELECT value FROM prefs WHERE key = '$2'"; }
ARGS=(--headless --seed 3 --size 180x320)

serve up
UP="http://127.0.0.1:$(port_of up)/"
DOWN="http://127.0.0.1:$(free_port)/"

# ---- Offline at launch, online later, on the main page ----
P=$(free_port)
serve late --port "$P" --up-when "$WORK/late.flag"
LATE="http://127.0.0.1:$P/"
cat >"$WORK/late.script" <<SCRIPT
wait 12
expect page MainPage
dump $WORK/late1.json
press LeaderboardsButton
frames 2
dump $WORK/late2.json
dump $WORK/late.flag
wait 7
dump $WORK/late3.json
SCRIPT
run late "${ARGS[@]}" --data-dir "$WORK/d-late" --reference-addresses "$LATE,$LATE" --script "$WORK/late.script"
if expect_exit late 0; then
  [ "$(field "$WORK/late1.json" social isInitialized)" = false ] || fail "late: signed in while offline"
  [ "$(field "$WORK/late1.json" social retrying)" = true ] || fail "late: no retries on the main page while offline"
  [ "$(field "$WORK/late2.json" social popupsAsked)" = '["No Internet / Connect to the internet to access leaderboards / OK"]' ] ||
    fail "late: the ranks button asked for $(field "$WORK/late2.json" social popupsAsked)"
  [ "$(field "$WORK/late3.json" social isInitialized)" = true ] && [ "$(field "$WORK/late3.json" social logins)" = 1 ] ||
    fail "late: not signed in 7 s after the server came up: $(field "$WORK/late3.json" social)"
fi

# ---- A best made offline is not posted once signed in ----
printf 'wait 40\ndump %s\n' "$WORK/off.json" >"$WORK/play.script"
run offline "${ARGS[@]}" --autoplay --data-dir "$WORK/d-off" --reference-addresses "$DOWN,$DOWN" --script "$WORK/play.script"
if expect_exit offline 0; then
  best=$(pref "$WORK/d-off" MaxScore)
  [ "${best:-0}" -gt 0 ] || fail "offline: the built-in player made no best (MaxScore '$best')"
  [ -z "$(scores "$WORK/d-off")" ] || fail "offline: posted while not signed in: $(scores "$WORK/d-off")"
  printf 'wait 12\ndump %s\n' "$WORK/on.json" >"$WORK/idle.script"
  run online "${ARGS[@]}" --data-dir "$WORK/d-off" --reference-addresses "$UP,$UP" --script "$WORK/idle.script"
  expect_exit online 0 && [ "$(field "$WORK/on.json" social isInitialized)" = true ] || fail "online: not signed in"
  [ -z "$(scores "$WORK/d-off")" ] || fail "online: the earlier best was posted later: $(scores "$WORK/d-off")"
fi

# ---- Each player type's best goes to its board ----
printf 'frames 2\n' >"$WORK/init.script"
for line in "WallToWall zorbly_walltowall" "Default03 zorbly_main"; do
  read -r type board <<<"$line"
  d="$WORK/d-$type"
  run "init-$type" "${ARGS[@]}" --data-dir "$d" --script "$WORK/init.script"
  expect_exit "init-$type" 0 || continue
  sqlite3 "$d/settings.sqlite3" "UPDATE prefs SET value = '$type' WHERE key = 'UserDefaultPlayer'"
  run "play-$type" "${ARGS[@]}" --autoplay --data-dir "$d" --reference-addresses "$UP,$UP" --script "$WORK/play.script"
  expect_exit "play-$type" 0 || continue
  best=$(pref "$d" MaxScore)
  [ "${best:-0}" -gt 0 ] || { fail "$type: no best made"; continue; }
  [ "$(scores "$d")" = "$board $best" ] || fail "$type: boards hold '$(scores "$d")', expected '$board $best'"
done

# ---- Posted scores survive a SIGKILL ----
d="$WORK/d-kill"
# The first run's end (the game-over page) has posted its best; the dump comes a second later.
printf 'until page GameOverPage 150\nwait 1\ndump %s\nwait 600\n' "$WORK/kill.json" >"$WORK/kill.script"
"$ZORBLY" "${ARGS[@]}" --autoplay --data-dir "$d" --reference-addresses "$UP,$UP" --script "$WORK/kill.script" \
  >"$WORK/kill.out" 2>"$WORK/kill.err" &
PID=$!
for i in $(seq 1 1800); do
  [ -e "$WORK/kill.json" ] && break
  sleep 0.1
done
kill -KILL "$PID"
wait "$PID" 2>/dev/null
if [ -e "$WORK/kill.json" ]; then
  posts=$(field "$WORK/kill.json" social posts)
  best=$(field "$WORK/kill.json" bestScore)
  [ "$posts" -ge 1 ] || fail "kill: nothing was posted before the kill"
  [ "$(sqlite3 "$d/games.sqlite3" "SELECT max(score) FROM scores WHERE leaderboard = 'zorbly_main'")" = "$best" ] ||
    fail "kill: the board lost the best $best: $(scores "$d")"
  [ "$(sqlite3 "$d/games.sqlite3" 'PRAGMA journal_mode')" = wal ] || fail "kill: the games store is not in WAL mode"
else
  fail "kill: the run never reached its dump"
fi

# ---- A damaged games store is moved aside and a fresh one used ----
d="$WORK/d-bad"
mkdir -p "$d"
head -c 4096 /dev/urandom >"$d/games.sqlite3"
cp "$d/games.sqlite3" "$WORK/bad.copy"
run bad "${ARGS[@]}" --autoplay --data-dir "$d" --reference-addresses "$UP,$UP" --script "$WORK/play.script"
if expect_exit bad 0; then
  expect_err bad "is damaged"
  aside=$(ls "$d" | grep '^games.sqlite3.corrupt-' | head -1)
  [ -n "$aside" ] && cmp -s "$d/$aside" "$WORK/bad.copy" || fail "bad: the damaged file was not kept aside untouched"
  [ -n "$(scores "$d")" ] || fail "bad: the fresh games store holds no score"
fi
finish
