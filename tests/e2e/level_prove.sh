# zorbly level prove on a sample of the shipped levels (a standard one early and one in the
# middle of the list, the first extreme one, and a level of the hold mode, which is played with
# holds), each win replayed here in a separate process; then the refusals, and a level whose
# finish lies under a floor with no way through, which must be reported as not proven.
# The whole list is proven by scripts/prove_all.sh, not here.
source "$(dirname "$0")/lib/common.bash"
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$SRC/tests/lsan.supp:print_suppressions=0}
FIX="$SRC/tests/e2e/fixtures/level_prove"
SAMPLE=(Level01 Level15 Extreme01 HoldPlayerLevel01)

# ---- the sample: every level finished, every script written, the table in Markdown ----
run prove level prove "${SAMPLE[@]}" --out "$WORK/proofs" --jobs 2
expect_exit prove 0
grep -q "4 of 4 levels finished and replayed" "$WORK/prove.out" || fail "prove: no summary; stdout: $(cat "$WORK/prove.out")"
for l in "${SAMPLE[@]}"; do
  row=$(grep "^| $l |" "$WORK/proofs/level-proofs.md")
  case "$row" in
    *"| finished, replay wins |"*) ;;
    *) fail "prove: the table's row for $l: '$row'" ;;
  esac
done
grep -q "^| HoldPlayerLevel01 | HoldPlayer |" "$WORK/proofs/level-proofs.md" || fail "prove: HoldPlayerLevel01 not played with its own controller"
# The hold controller jumps when the finger is lifted: its script holds, it never taps.
if grep -q "^tap$" "$WORK/proofs/HoldPlayerLevel01.script"; then fail "prove: the hold level's script taps"; fi

# ---- each script wins on its own, in a new process, as its header says ----
replay() {  # NAME LEVEL TYPE SCRIPT
  run "$1" --headless --seed 1 --size 90x160 --scene level_test --level "$2" --player-type "$3" \
    --data-dir "$WORK/data-$1" --script "$4"
}
for l in "${SAMPLE[@]}"; do
  type=Default01
  [ "$l" = HoldPlayerLevel01 ] && type=HoldPlayer
  grep -q -- "--level $l --player-type $type --script $l.script" "$WORK/proofs/$l.script" ||
    fail "replay: $l.script does not say how to replay it"
  replay "replay_$l" "$l" "$type" "$WORK/proofs/$l.script"
  expect_exit "replay_$l" 0
done

# The script's last check bites: stopped a second short of the finish, the same taps fail.
python3 - "$WORK/proofs/Extreme01.script" "$WORK/short.script" <<'PY'
import sys
lines = open(sys.argv[1]).read().splitlines()
last = max(i for i, l in enumerate(lines) if l.startswith("frames "))
lines[last] = "frames %d" % max(0, int(lines[last].split()[1]) - 60)
open(sys.argv[2], "w").write("\n".join(lines) + "\n")
PY
replay short Extreme01 Default01 "$WORK/short.script"
expect_exit short 2
expect_err short "expected dump levelFinished to be true, it is false"

# ---- refusals ----
run unknown level prove NoSuchLevel --out "$WORK/x"
expect_exit unknown 2
expect_err unknown "unknown level 'NoSuchLevel'"
run endless level prove MainEndless --out "$WORK/x"
expect_exit endless 2
expect_err endless "'MainEndless' is an endless level: it has no finish to reach"
run neither level prove --out "$WORK/x"
expect_exit neither 2

# ---- levels that cannot be finished, on a copy of the assets with one more template: a layer
# whose floor spans the course from wall to wall ----
cp -r "$SRC/assets" "$WORK/assets"
cp "$FIX/Sealed.json" "$WORK/assets/prefabs/layers/Sealed.json"
python3 - "$WORK/assets/prefabs/world/LevelLoader.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
layers = d["components"][0]["Layers"]
layers.append({"prefab": "prefabs/layers/Sealed", "component": "LayerPrefab"})
json.dump(d, open(sys.argv[1], "w"))
PY
sealed=$(python3 -c "import json; print(len(json.load(open('$WORK/assets/prefabs/world/LevelLoader.json'))['components'][0]['Layers']))")
finish=$(python3 -c "import json; print(json.load(open('$SRC/assets/Levels/Level01.txt'))['Layers'][-1])")
echo "{\"Name\":\"Sealed\",\"Endless\":false,\"Layers\":[1,$sealed,$finish]}" >"$WORK/assets/Levels/Sealed.txt"
echo '{"Name":"NoFinish","Endless":false,"Layers":[1,2]}' >"$WORK/assets/Levels/NoFinish.txt"
run sealed level prove Sealed NoFinish --assets "$WORK/assets" --out "$WORK/sealed" --budget 40 --jobs 2
expect_exit sealed 1
expect_err sealed "Sealed: NOT PROVEN: not finished within the budget of 40 s of searched play"
expect_err sealed "NoFinish: NOT PROVEN: its course has no finish"
grep -q "0 of 2 levels finished and replayed" "$WORK/sealed.out" || fail "sealed: summary: $(cat "$WORK/sealed.out")"
grep -q "^| Sealed | Default01 | NOT PROVEN |" "$WORK/sealed/level-proofs.md" || fail "sealed: not in the table as not proven"
[ ! -e "$WORK/sealed/Sealed.script" ] || fail "sealed: a script was written for a level that was not finished"

finish
