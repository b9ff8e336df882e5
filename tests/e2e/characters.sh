# The character page as a player uses it: BALLS opens it on the first ball, a swipe to the left
# and the arrows move one ball at a time (never past either end), a mostly vertical swipe moves
# nothing, a locked ball shows LOCKED instead of PLAY, the owned filter lists the two balls a
# new player owns, and PLAY on the second one makes the ball wear it: on the main page, in the
# run that follows, and again after a relaunch.
# Bounded: two headless runs of about 12 s of frames; well under a minute on 2 cores.
. "$(dirname "$0")/lib/common.bash"

cat >"$WORK/page.script" <<SCRIPT
until page MainPage 30
press CharactersButton
expect page CharacterSelectPage
wait 0.3
expect text CharacterIndex 1/53
expect text SelectCharacterButton/Label PLAY
# A swipe to the left: the next ball.
down 0.8 0.62
down 0.5 0.63
down 0.2 0.64
up
wait 1.2
expect text CharacterIndex 2/53
expect text CharacterName VIP
expect text LockedPlate/Label LOCKED
press NextCharacterButton
wait 1.2
expect text CharacterIndex 3/53
# Mostly up: nothing moves.
down 0.45 0.3
down 0.55 0.7
up
wait 1
expect text CharacterIndex 3/53
# A swipe to the right, then the previous arrow at the first ball: it stays first.
down 0.2 0.62
down 0.8 0.6
up
wait 1.2
press PreviousCharacterButton
press PreviousCharacterButton
wait 1.5
expect text CharacterIndex 1/53
press FilterButton
wait 1.5
expect text CharacterIndex 1/2
press NextCharacterButton
wait 1.2
press NextCharacterButton
wait 1.2
expect text CharacterIndex 2/2
expect text CharacterHint TAP PLAY TO WEAR IT
dump $WORK/owned.json
press SelectCharacterButton
expect page MainPage
dump $WORK/main.json
press PlayButton
wait 1
dump $WORK/run.json
SCRIPT
run page --headless --seed 5 --data-dir "$WORK/data" --script "$WORK/page.script"
expect_exit page 0

cat >"$WORK/again.script" <<SCRIPT
until page MainPage 30
press PlayButton
wait 1
dump $WORK/again.json
SCRIPT
run again --headless --seed 6 --data-dir "$WORK/data" --script "$WORK/again.script"
expect_exit again 0

# check FILE WHAT PYTHON-EXPRESSION-ON-d
check() {
  python3 - "$1" "$3" <<'PY' || fail "$2: $(python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print({k: d.get(k) for k in ("page", "characters", "currentCharacter", "characterPage", "ballSkin")})' "$1" 2>&1)"
import json, sys
d = json.load(open(sys.argv[1]))
sys.exit(0 if eval(sys.argv[2]) else 1)
PY
}
# A new player owns the first ball and the VIP one (Beach Ball, index 3 of the skin list).
check "$WORK/owned.json" "the owned filter" \
  'd["characters"] == [0, 3] and d["characterPage"] == {"index": 1, "count": 2, "character": 3, "owned": True, "moving": False, "filter": "owned"}'
check "$WORK/main.json" "PLAY wears the ball, and the ball waiting on the main page shows it" \
  'd["page"] == "MainPage" and d["currentCharacter"] == 3 and d["ballSkin"]["ball"] == "char/Ch2"'
beach='d["ballSkin"] == {"index": 3, "name": "Beach Ball", "ball": "char/Ch2", "death": "fx/die_Ch2", "trail": "#4FA3F0B0"}'
check "$WORK/run.json" "the next run's ball, trail and death picture" "d['page'] == 'InGamePage' and $beach"
check "$WORK/again.json" "the worn ball after a relaunch" "d['currentCharacter'] == 3 and $beach"

finish
