# Taps must matter: `zorbly level idle-check` plays every shipped course with no tap for 60 s
# of game time (endless courses for SEEDS draws of their opening and pool) and no course may
# give the untouched ball more than 1 point. The check itself must catch a course that gives
# points away: a copy of the assets with a level of baskets in the lane down the left wall,
# and no start tee, fails with that level in its table.
#
# Options (environment): SEEDS (draws for each endless course, default 10), JOBS (parts run
# side by side, default 2). The runs are headless and draw nothing; measured under the
# sanitizer build on 2 cores: about 10 s for 143 courses, 10 seeds and both first sides (502 runs).
. "$(dirname "$0")/lib/common.bash"
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$SRC/tests/lsan.supp:print_suppressions=0}
SEEDS=${SEEDS:-10}
JOBS=${JOBS:-2}

# ---- every shipped course, in JOBS parts ----
for k in $(seq 1 "$JOBS"); do
  timeout 600 "$ZORBLY" level idle-check --all --seeds "$SEEDS" --part "$k/$JOBS" --assets "$SRC/assets" \
    >"$WORK/part$k.out" 2>"$WORK/part$k.err" &
done
wait
courses=0
for k in $(seq 1 "$JOBS"); do
  summary=$(tail -n 1 "$WORK/part$k.out")
  echo "part $k/$JOBS: $summary"
  if ! grep -q " 0 over 1 point, 0 not played" <<<"$summary"; then
    fail "part $k/$JOBS: $(sed -n '/over the limit/,$p' "$WORK/part$k.out" | head -40) $(head -c 400 "$WORK/part$k.err")"
  fi
  n=$(sed -n 's/.* over \([0-9]*\) courses without a tap.*/\1/p' <<<"$summary")
  courses=$((courses + ${n:-0}))
done
# Every file was played by some part (a course's draws may be split between parts).
shipped=$(find "$SRC/assets/Levels" -maxdepth 1 -name '*.txt' | wc -l)
played=$(cat "$WORK"/part*.out | awk '$1 != "course" && $1 != "level" && NF > 5 {print $1}' | sort -u | wc -l)
[ "$played" -eq "$shipped" ] || fail "$played courses played, $shipped shipped"
[ "$courses" -ge "$shipped" ] || fail "the parts report $courses courses, $shipped shipped"

# ---- a course that gives points away is caught ----
# A copy of the assets with one more template: the centre basket moved into the lane down the
# left wall, where the ball's first jump takes it; Level07 is six of them and no start tee.
cp -r "$SRC/assets" "$WORK/assets"
python3 - "$WORK/assets" <<'PY'
import json, sys
a = sys.argv[1]
layer = json.load(open(f"{a}/prefabs/layers/Layer02.json"))
for c in layer["children"]:
    if c["name"] == "Basket":
        c["transform"]["position"][0] = -3.2
json.dump(layer, open(f"{a}/prefabs/layers/Giveaway.json", "w"))
loader = json.load(open(f"{a}/prefabs/world/LevelLoader.json"))
layers = loader["components"][0]["Layers"]
layers.append({"prefab": "prefabs/layers/Giveaway", "component": "LayerPrefab"})
json.dump(loader, open(f"{a}/prefabs/world/LevelLoader.json", "w"))
n = len(layers)
open(f"{a}/Levels/Level07.txt", "w").write(json.dumps({"Name": "Level07", "Endless": False, "Layers": [n] * 6 + [13]}))
PY
run giveaway level idle-check Level07 Level01 --assets "$WORK/assets"
expect_exit giveaway 1
grep -q "^Level07 .* OVER " "$WORK/giveaway.out" || fail "giveaway: Level07 not over the limit: $(cat "$WORK/giveaway.out")"
grep -q "^Level01 .* ok " "$WORK/giveaway.out" || fail "giveaway: Level01 not fine: $(cat "$WORK/giveaway.out")"
grep -q "over the limit of 1 point" "$WORK/giveaway.out" || fail "giveaway: no table of what went over"

# ---- usage ----
run no_names level idle-check
expect_exit no_names 2
expect_err no_names "give level names or --all"
run bad_part level idle-check --all --part 3/2
expect_exit bad_part 2
expect_err bad_part "--part"
run missing level idle-check NoSuchLevel
expect_exit missing 1
grep -q "^NoSuchLevel .* ERR " "$WORK/missing.out" || fail "missing: $(cat "$WORK/missing.out")"

finish
