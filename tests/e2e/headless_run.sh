# A plain headless run: exits 0 and leaves the settings store and the event logs in the data
# folder, whether the folder is given or the XDG default.
. "$(dirname "$0")/lib/common.bash"

D="$WORK/data/nested"
run timed --headless --seconds 3 --data-dir "$D"
expect_exit timed 0

if [ ! -f "$D/settings.sqlite3" ]; then
  fail "no $D/settings.sqlite3"
else
  schema=$(sqlite3 "$D/settings.sqlite3" .schema)
  norm=$(echo "$schema" | tr -s ' \n' ' ')
  for part in "CREATE TABLE prefs" "key TEXT PRIMARY KEY" "kind TEXT NOT NULL CHECK (kind IN ('int','float','text'))" "value NOT NULL"; do
    case "$norm" in
      *"$part"*) ;;
      *) fail "settings.sqlite3 schema lacks \"$part\": $schema" ;;
    esac
  done
  mode=$(sqlite3 "$D/settings.sqlite3" "PRAGMA journal_mode;")
  [ "$mode" = "wal" ] || fail "settings.sqlite3 journal mode is '$mode', expected wal"
fi
for f in analytics.jsonl app_events.jsonl device.jsonl; do
  [ -f "$D/$f" ] || fail "no $D/$f after a run"
done

# Without --data-dir the data folder is $XDG_DATA_HOME/zorbly.
run xdg --headless --seconds 0.5
expect_exit xdg 0
[ -f "$XDG_DATA_HOME/zorbly/settings.sqlite3" ] || fail "no settings store under \$XDG_DATA_HOME/zorbly"

# The assets folder is found from the environment even when the program is run elsewhere.
(cd "$WORK" && ZORBLY_ASSETS="$SRC/assets" timeout 120 "$ZORBLY" --headless --seconds 0.2 --data-dir "$WORK/d3" \
  >"$WORK/env.out" 2>"$WORK/env.err")
RC=$?
expect_exit env 0

# --log writes the log to stderr; without it a good run is quiet.
[ -s "$WORK/timed.err" ] && fail "a run without --log wrote to stderr: $(head -c 400 "$WORK/timed.err")"

finish
