# About an hour of play by the built-in player (200,000 frames) under the sanitizers of the
# test build: no report, no crash, the heap at the end within 5 % of the heap after the first
# 10,000 frames, and play that goes on: a run ends in every stretch of 20,000 frames.
. "$(dirname "$0")/lib/common.bash"

cat >"$WORK/soak.script" <<SCRIPT
frames 10000
dump $WORK/early.json
frames 190000
dump $WORK/late.json
SCRIPT
# About 3 minutes on a quiet machine under the sanitizers; a busy two-core machine may take a
# few times that, and a hang is still cut off.
RUN_TIMEOUT=1500 run soak --headless --autoplay --seed 5 --size 90x160 --data-dir "$WORK/data" --script "$WORK/soak.script"
expect_exit soak 0
grep -q "ERROR: \(Address\|Leak\|Undefined\)Sanitizer\|runtime error:" "$WORK/soak.err" &&
  fail "sanitizer report: $(grep -m1 -A3 'Sanitizer\|runtime error' "$WORK/soak.err")"
python3 - "$WORK/early.json" "$WORK/late.json" "$WORK/soak.out" <<'PY' || fail "memory or play (see above)"
import json, sys
a, b = (json.load(open(p)) for p in sys.argv[1:3])
import re
ends = [int(m[1]) for m in (re.match(r"autoplay: run \d+ ended with score \d+ at frame (\d+)", l)
                            for l in open(sys.argv[3])) if m]
runs = len(ends)
gap = max(y - x for x, y in zip([0] + ends, ends + [b["frame"]]))
print(f"frames {a['frame']} -> {b['frame']}; heap {a['heapBytes']} -> {b['heapBytes']} bytes; "
      f"resident {a['residentBytes']} -> {b['residentBytes']}; {runs} runs played, "
      f"at most {gap} frames without a run ending")
problems = []
if b["frame"] - a["frame"] != 190000: problems.append("frames were not counted exactly")
if b["heapBytes"] > a["heapBytes"] * 1.05: problems.append("the heap grew by more than 5 %")
if gap > 20000: problems.append(f"{gap} frames went by without a run ending")
for p in problems: print(p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
finish
