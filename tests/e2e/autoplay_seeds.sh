# The built-in player on several seeds, and a player who taps fast to climb back after a long
# fall (the built-in player with bursts of quick taps from a script on top): in every dump
# (every 2 s) the ball is between the course's walls, the ball never rests in one spot for
# 15 s of play, no run goes on for more than MAX_GAP seconds without one ending, and every seed
# ends at least MIN_RUNS runs.
#
# Options (environment): SEEDS (autoplay seeds, default 4), FAST_SEEDS (fast-tap seeds,
# default 3), PLAY_SECONDS (per seed, default 300), SIZE (default 180x320: the play is the same frame
# for frame at any size of the game's aspect, only the drawing costs more), JOBS (runs side by
# side, default 2), MIN_RUNS (default 5), MAX_GAP (default 200).
# The full check, by hand on the release build (about 30 s with JOBS=8 on a 15-core machine; the
# play is the same frame for frame at the game's own size, SIZE=750x1334, which takes about
# 5 minutes with JOBS=6):
#   SEEDS=40 FAST_SEEDS=40 SIZE=180x320 JOBS=8 MIN_RUNS=5 bash tests/e2e/autoplay_seeds.sh build/release/zorbly .
# Measured with the continue offer and the game-over page in the way of every run's end (the
# player leaves the first offer to run out): the built-in player alone ends 6 to 9 runs per
# seed (median 7), its longest run 72 s; with the fast tapper 5 to 9 (median 7), the longest
# 97 s; no seed under 5. CI asks for 5 runs too, and for a run to end in every 200 s.
# CI cost under the sanitizer build: about 9 CPU-seconds per seed of 300 s at 180x320 on that
# machine, so the default 7 seeds take about a minute of CPU (35 s with the default 2 jobs).
. "$(dirname "$0")/lib/common.bash"

SEEDS=${SEEDS:-4}
FAST_SEEDS=${FAST_SEEDS:-3}
SECONDS_PER_SEED=${PLAY_SECONDS:-300}
SIZE=${SIZE:-180x320}
JOBS=${JOBS:-2}
MIN_RUNS=${MIN_RUNS:-5}
MAX_GAP=${MAX_GAP:-200}

# Scripts: dumps every 2 s; the fast tapper also climbs back for 3 s (a tap every 8 frames,
# about 30 units up: past the oldest live layer and into the cap) after every 30 s of the
# built-in player's own play, which takes the ball a long way down the course.
python3 - "$WORK" "$SECONDS_PER_SEED" <<'PY'
import sys
work, secs = sys.argv[1], int(sys.argv[2])
plain, fast = [], []
for i in range(secs // 2):
    plain += ["wait 2", f"dump DIR/d{i:04d}.json"]
t, n = 0, 0
while t < secs * 60:
    for _ in range(15):  # 30 s of the built-in player's play
        fast += ["wait 2", f"dump DIR/d{n:04d}.json"]
        n += 1
        t += 120
    for burst in range(3):  # 3 s of quick taps
        fast += ["tap", "frames 6"] * 8 + [f"dump DIR/d{n:04d}.json"]
        n += 1
        t += 64
open(f"{work}/plain.script", "w").write("\n".join(plain) + "\n")
open(f"{work}/fast.script", "w").write("\n".join(fast) + "\n")
PY

play() {  # play KIND SEED
  local d="$WORK/$1$2"
  mkdir -p "$d"
  sed "s|DIR|$d|" "$WORK/$1.script" >"$d/script"
  timeout 1500 "$ZORBLY" --headless --autoplay --seed "$2" --size "$SIZE" --data-dir "$d/data" \
    --seconds "$SECONDS_PER_SEED" --script "$d/script" >"$d/out" 2>"$d/err"
  echo $? >"$d/rc"
}
export -f play
export WORK ZORBLY SIZE SECONDS_PER_SEED
{
  seq 1 "$SEEDS" | sed 's/^/plain /'
  seq 1 "$FAST_SEEDS" | sed 's/^/fast /'
} | xargs -P "$JOBS" -L 1 bash -c 'play $0 $1'

python3 - "$WORK" "$SRC" "$SEEDS" "$FAST_SEEDS" "$SECONDS_PER_SEED" "$MIN_RUNS" "$MAX_GAP" <<'PY' || fail "see above"
import glob, json, os, re, statistics, sys
work, src = sys.argv[1], sys.argv[2]
seeds, fast_seeds, secs, min_runs, max_gap = map(int, sys.argv[3:8])
sys.path.insert(0, f"{src}/tests/e2e/lib")
from course import ball_limit_x
limit = ball_limit_x(src)  # the walls, less the ball's radius
problems = []
for kind, n in (("plain", seeds), ("fast", fast_seeds)):
    counts, longest, gaps, climbs = [], [], [], [0.0]
    for seed in range(1, n + 1):
        d = f"{work}/{kind}{seed}"
        name = f"{kind} seed {seed}"
        rc = open(f"{d}/rc").read().strip()
        if rc != "0":
            problems.append(f"{name}: exit code {rc}: {open(d + '/err').read()[:300]}")
            continue
        ends, lengths = [], []
        for line in open(f"{d}/out"):
            m = re.match(r"autoplay: run \d+ ended with score \d+ at frame (\d+) after (\d+) frames", line)
            if m:
                ends.append(int(m[1]) / 60)
                lengths.append(int(m[2]) / 60)
        gap = max(b - a for a, b in zip([0] + ends, ends + [secs]))
        counts.append(len(ends))
        gaps.append(gap)
        longest.append(max(lengths, default=0))
        if len(ends) < min_runs:
            problems.append(f"{name}: {len(ends)} runs ended in {secs} s (at least {min_runs} wanted)")
        if gap > max_gap:
            problems.append(f"{name}: {gap:.0f} s without a run ending")
        rest = None  # (time, x, y) where the ball was last seen to move off
        last_y, last_score = None, 0
        for f in sorted(glob.glob(f"{d}/d*.json")):
            dump = json.load(open(f))
            ball = dump.get("ball")
            if not ball:
                continue
            x, y, t = ball["x"], ball["y"], dump["frame"] / 60
            playing = dump.get("page") == "InGamePage" and not dump.get("isPlayerDead")
            if last_y is not None and playing and dump.get("score", 0) >= last_score:
                climbs.append(y - last_y)  # within one run
            last_y, last_score = (y, dump.get("score", 0)) if playing else (None, 0)
            if abs(x) > limit:
                problems.append(f"{name}: at {t:.0f} s the ball is outside the walls at ({x:.2f}, {y:.2f})")
            if not playing or rest is None or abs(x - rest[1]) > 0.5 or abs(y - rest[2]) > 0.5:
                rest = (t, x, y) if playing else None
            elif t - rest[0] > 15:
                problems.append(f"{name}: the ball rests at ({x:.2f}, {y:.2f}) from {rest[0]:.0f} s to {t:.0f} s")
                rest = (t, x, y)
    if counts:
        print(f"{kind}: {len(counts)} seeds of {secs} s; runs per seed min {min(counts)} median "
              f"{statistics.median(counts)} max {max(counts)}; longest run {max(longest):.0f} s; "
              f"longest time without a run ending {max(gaps):.0f} s; seeds under 5 runs: "
              f"{sum(c < 5 for c in counts)}; largest climb between two dumps {max(climbs):.1f} units; "
              f"walls at |x| <= {limit:.2f}")
for p in problems:
    print(p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
finish
