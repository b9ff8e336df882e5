# Damaged input is said on standard error (without --log) and never starts an empty course:
# a main endless file that gives no course falls back to MainEndless, or stops the game with
# exit 1 when that one is damaged too; a bad --level for the level test scene is exit 2; a
# scene number out of range for its field does not load (exit 1).
# Eleven short headless runs, most on a copy of assets/ with a file replaced: 57 s here under
# the sanitizer build beside other tests, about two minutes on two cores.
. "$(dirname "$0")/lib/common.bash"
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$SRC/tests/lsan.supp:print_suppressions=0}

# assets_with NAME FILE CONTENT [FILE CONTENT ...]: a copy of the shipped assets in $WORK/NAME
# with each FILE (relative to the assets root) replaced by CONTENT.
assets_with() {
  local dir="$WORK/$1"
  shift
  rm -rf "$dir"
  cp -r "$SRC/assets" "$dir"
  while [ $# -ge 2 ]; do
    printf '%s\n' "$2" >"$dir/$1"
    shift 2
  done
}

# The first launch waits out the loading screen (about 8 s), shows the main page with its
# course, then plays a run.
cat >"$WORK/play.script" <<SCRIPT
wait 9
expect page MainPage
dump $WORK/main.json
press PlayButton
wait 2
dump $WORK/run.json
SCRIPT

# layers_in FILE: the dump's "layers" (empty when missing).
layers_in() { python3 -c 'import json, sys; print(json.load(open(sys.argv[1])).get("layers", ""))' "$1" 2>/dev/null; }

# ---- the shipped assets: a course under the main page and in the run, nothing on stderr ----
run good --headless --seed 3 --data-dir "$WORK/d_good" --script "$WORK/play.script"
expect_exit good 0
for d in main run; do
  n=$(layers_in "$WORK/$d.json")
  [ -n "$n" ] && [ "$n" -gt 0 ] || fail "good: dump $d has layers '$n', expected a live course"
done
if grep -q "gives no course" "$WORK/good.err"; then fail "good: a shipped level was reported: $(cat "$WORK/good.err")"; fi

# ---- a new player's main endless file (either cohort's) damaged: MainEndless is played ----
# Each row: case name, file content, the reason the message gives.
while IFS='|' read -r name content reason; do
  [ -n "$name" ] || continue
  assets_with "a_$name" Levels/MainEndlessClassic.txt "$content" Levels/MainEndlessSwish.txt "$content"
  rm -f "$WORK/main.json" "$WORK/run.json"
  run "$name" --headless --seed 3 --data-dir "$WORK/d_$name" --assets "$WORK/a_$name" --script "$WORK/play.script"
  expect_exit "$name" 0
  expect_err "$name" "gives no course ($reason"
  expect_err "$name" "playing level \"MainEndless\" instead"
  for d in main run; do
    n=$(layers_in "$WORK/$d.json")
    [ -n "$n" ] && [ "$n" -gt 0 ] || fail "$name: dump $d has layers '$n', expected the fallback course"
  done
done <<'CASES'
top_array|[999]|The level input is wrong!
empty_object|{}|it holds no layer numbers
not_json|this is not a level|The level is inexistent or the json is incorrect MainEndless
above_templates|{"Name":"X","Endless":true,"Layers":{"0":[999],"1":[999]}}|its first entries place no layer
CASES

# ---- the fallback damaged too: the game says so and stops with exit 1 ----
bad='{"Endless":false,"Layers":"1,2,3"}'
assets_with a_all Levels/MainEndlessClassic.txt "$bad" Levels/MainEndlessSwish.txt "$bad" Levels/MainEndless.txt "$bad"
run all_bad --headless --seed 3 --data-dir "$WORK/d_all" --assets "$WORK/a_all" --script "$WORK/play.script"
expect_exit all_bad 1
expect_err all_bad "the fallback level \"MainEndless\" gives no course either (it holds no layer numbers)"
expect_err all_bad "there is no course to play and the game stops"

# ---- the level test scene: a --level that gives no course is a usage error ----
while IFS='|' read -r name level reason; do
  [ -n "$name" ] || continue
  run "lt_$name" --headless --seconds 1 --data-dir "$WORK/d_lt" --scene level_test --level "$level"
  expect_exit "lt_$name" 2
  expect_err "lt_$name" "--level \"$level\" gives no course ($reason"
done <<'CASES'
escaping|../scenes/main|the name would leave the Levels folder
absolute|/etc/passwd|the name would leave the Levels folder
missing|NoSuchLevel|The level is inexistent or the json is incorrect NoSuchLevel
CASES
run lt_good --headless --seconds 1 --data-dir "$WORK/d_lt" --scene level_test --level Level02
expect_exit lt_good 0

# ---- a scene number its field cannot hold: the scene does not load, with file and path ----
assets_with a_scene
python3 - "$WORK/a_scene/scenes/showcase.json" <<'PY'
import sys
p = sys.argv[1]
text = open(p).read()
assert '"sortingOrder": 5' in text
open(p, "w").write(text.replace('"sortingOrder": 5', '"sortingOrder": 1e72', 1))
PY
run scene_number --headless --seconds 1 --data-dir "$WORK/d_scene" --assets "$WORK/a_scene" --scene showcase
expect_exit scene_number 1
expect_err scene_number "scenes/showcase.json: /"
expect_err scene_number "sortingOrder: number 1e+72 is out of range for this field"

finish
