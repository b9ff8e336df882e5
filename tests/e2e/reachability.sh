# The reachability check through the binary, against servers this test starts on 127.0.0.1
# (one that answers, one that accepts and never answers, and ports where nothing listens):
# the outcome of each check a script starts and the popups it asks for, before and after
# its 5-second time-out. A held connection is closed once the first dump is written, so a
# check still running then would move on; a cut-off one stays silent for good.
# Bounded: five headless runs of 27 game seconds; a few seconds in all.
. "$(dirname "$0")/lib/common.bash"

SERVERS=()
trap 'for p in "${SERVERS[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$WORK"' EXIT

# serve NAME MODE [OPTIONS]: a test server in the background; its port in $PORT.
serve() {
  local name=$1 mode=$2
  shift 2
  python3 "$SRC/tests/e2e/lib/test_server.py" "$WORK/$name.port" "$mode" --log "$WORK/$name.log" "$@" &
  SERVERS+=($!)
  local i
  for i in $(seq 1 100); do
    [ -s "$WORK/$name.port" ] && break
    sleep 0.05
  done
  PORT=$(cat "$WORK/$name.port")
  touch "$WORK/$name.log"
}
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# check DUMP INDEX OUTCOME POPUPS: the INDEXth scripted check ended with OUTCOME, and the
# popups asked for so far are POPUPS ("title|title", "" for none), each with its text and button.
check() {
  python3 - "$@" <<'PY' || fail "$(basename "$1"): $(cat "$WORK/why" 2>/dev/null)"
import json, sys
dump, index, outcome, popups = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
net = json.load(open(dump))["network"]
why = []
got = net["checks"][index]["outcome"] if index < len(net["checks"]) else "missing"
if got != outcome:
    why.append(f"check {index} ended {got}, expected {outcome}")
titles = [p["title"] for p in net["popupsAsked"]]
want = popups.split("|") if popups else []
if titles != want:
    why.append(f"popups {titles}, expected {want}")
for p in net["popupsAsked"]:
    if p["text"] != "Please check your internet connection" or p["button"] != "Ok":
        why.append(f"popup {p}")
if net["timeOut"]:
    why.append("a visible check is still pending")
# The last popup asked for is the one on screen, with the texts a player reads.
d = json.load(open(dump))
if want:
    texts = {k.rsplit("/Card/", 1)[-1]: v for k, v in d.get("texts", {}).items() if "/InformationPopup/" in k}
    shown = (texts.get("Title"), texts.get("Info"), texts.get("OkButton/Label"))
    if "InformationPopup" not in d.get("popups", []) or shown != (want[-1], "Please check your internet connection", "Ok"):
        why.append(f"on screen: popups {d.get('popups')}, texts {shown}")
open(sys.argv[1].rsplit("/", 1)[0] + "/why", "w").write("; ".join(why))
sys.exit(1 if why else 0)
PY
}

serve up ok
UP="http://127.0.0.1:$PORT/"
serve silent hang --close-when "$WORK/closed.flag"
SILENT="http://127.0.0.1:$PORT/"
DOWN="http://127.0.0.1:$(free_port)/"

# NAME FIRST SECOND CHECKS | outcome and popups at 6 s | the same 10 s later | requests to UP allowed
cases=(
  "second-up   $DOWN   $UP   visible         online  -                       online  -                       yes"
  "both-down   $DOWN   $DOWN visible         pending No_Internet             pending No_Internet             yes"
  "no-answer   $SILENT $UP   visible         pending No_Internet_Connection  pending No_Internet_Connection  no"
  "cut-off     $SILENT $UP   silent,visible  pending No_Internet_Connection  pending No_Internet_Connection  no"
  "not-cut     $SILENT $UP   silent          pending -                       online  -                       yes"
)
for line in "${cases[@]}"; do
  read -r name first second checks outA popA outB popB upAllowed <<<"$line"
  popA=${popA//_/ } popB=${popB//_/ }
  [ "$popA" = - ] && popA=
  [ "$popB" = - ] && popB=
  rm -f "$WORK/closed.flag"
  : >"$WORK/up.log"
  {
    echo "wait 10"
    for c in ${checks//,/ }; do echo "network check $c"; done
    echo "wait 6"
    echo "dump $WORK/$name-a.json"
    echo "dump $WORK/closed.flag"
    echo "wait 10"
    echo "dump $WORK/$name-b.json"
  } >"$WORK/$name.script"
  # The checks a case looks at are the last ones: the launch's own sign-in check comes first.
  run "$name" --headless --seed 3 --size 180x320 --data-dir "$WORK/d-$name" \
    --reference-addresses "$first,$second" --script "$WORK/$name.script"
  expect_exit "$name" 0 || continue
  last=$(($(echo "$checks" | tr ',' '\n' | wc -l) - 1))
  check "$WORK/$name-a.json" "$last" "$outA" "$popA"
  check "$WORK/$name-b.json" "$last" "$outB" "$popB"
  if [ "$name" = cut-off ]; then check "$WORK/$name-b.json" 0 pending "$popB"; fi
  if [ "$upAllowed" = no ] && [ -s "$WORK/up.log" ]; then
    fail "$name: the second address was asked after the time-out ($(wc -l <"$WORK/up.log") requests)"
  fi
done

# Both down: the player reads the popup and presses its OK, which is the check's failure call.
printf 'wait 10\nnetwork check visible\nwait 6\nexpect text InformationPopup/Background/Card/Title No Internet\npress OkButton\nwait 1\ndump %s\n' \
  "$WORK/ok.json" >"$WORK/ok.script"
run ok --headless --seed 3 --size 180x320 --data-dir "$WORK/d-ok" --reference-addresses "$DOWN,$DOWN" --script "$WORK/ok.script"
if expect_exit ok 0; then
  python3 - "$WORK/ok.json" <<'PY' || fail "ok: after OK the check did not end offline, or the popup stayed up"
import json, sys
d = json.load(open(sys.argv[1]))
sys.exit(0 if d["network"]["checks"][-1]["outcome"] == "offline" and "InformationPopup" not in d["popups"] else 1)
PY
fi

# Only loopback addresses unless the run asks: a public override is refused before the start.
run public --headless --seconds 1 --data-dir "$WORK/d-public" --reference-addresses "https://example.com/,$UP"
expect_exit public 2 && expect_err public "not a loopback address"
ZORBLY_REFERENCE_ADDRESSES="ftp://127.0.0.1/,$UP" run env --headless --seconds 1 --data-dir "$WORK/d-env"
expect_exit env 2 && expect_err env "is not an http or https address"

# The configured addresses are public: a headless run without an override refuses them
# without a connection (the visible check logs why), so the device reads as offline.
printf 'wait 3\nnetwork check visible\nnetwork check silent\nwait 6\ndump %s\n' "$WORK/conf.json" >"$WORK/conf.script"
run conf --headless --seed 3 --size 180x320 --data-dir "$WORK/d-conf" --script "$WORK/conf.script" --log
if expect_exit conf 0; then
  check "$WORK/conf.json" 0 pending "No Internet"
  check "$WORK/conf.json" 1 offline "No Internet"
  grep -q "only requests loopback addresses" "$WORK/conf.err" || fail "conf: the refusal is not logged"
fi
finish
