# The built-in player on 20 seeded courses: it must be able to play the game, so the median of
# its first-run scores on the main endless course is at least 5, and play must go on, so runs
# end at least once per 100 s of play over the 20 seeds. The scores are printed.
. "$(dirname "$0")/lib/common.bash"

printf 'wait 100\ndump %s\n' "$WORK/end.json" >"$WORK/play.script"
scores=()
ended=0
for seed in $(seq 1 20); do
  d="$WORK/d$seed"
  run "seed$seed" --headless --autoplay --seed "$seed" --size 180x320 --data-dir "$d" --script "$WORK/play.script"
  expect_exit "seed$seed" 0 || continue
  ended=$((ended + $(grep -c '^autoplay: run ' "$WORK/seed$seed.out")))
  # The score of the first run: its death on the course, or the score still running at the end.
  s=$(python3 - "$d/analytics.jsonl" "$WORK/end.json" <<'PY'
import json, sys
for line in open(sys.argv[1]):
    e = json.loads(line)
    if e["event"] == "qelvo.EndlessPlayerDeath":
        print(e["params"]["CurrentScore"])
        sys.exit(0)
print(json.load(open(sys.argv[2])).get("score", 0))
PY
)
  scores+=("$s")
done
echo "autoplay first-run scores by seed: ${scores[*]}"
median=$(printf '%s\n' "${scores[@]}" | sort -n | awk '{a[NR]=$1} END {if (NR == 0) print -1; else if (NR % 2) print a[(NR+1)/2]; else print (a[NR/2] + a[NR/2+1]) / 2}')
echo "median $median; $ended runs ended in 20 x 100 s"
[ "${#scores[@]}" -eq 20 ] || fail "only ${#scores[@]} of 20 runs finished"
awk -v m="$median" 'BEGIN {exit !(m >= 5)}' || fail "median score $median is below 5"
[ "$ended" -ge 20 ] || fail "only $ended runs ended in 2,000 s of play"
finish
