#!/usr/bin/env bash
# Proves every numbered level of the shipped courses finishable (`zorbly level prove --all`:
# Level01-30, Extreme01-10 and each mode's list with its own controller) and writes the results
# into the docs:
#   docs/level-proofs.md         the table: taps, seconds of play and search effort per level
#   docs/difficulty.png          seconds and taps per level with the courses' difficulty number
#   docs/level-proofs/NAME.script  the winning taps, each replayed by the tool in a new process
# Not part of CI: it takes a few minutes on the release build.
#   scripts/prove_all.sh [more options for zorbly level prove, e.g. --jobs 6]
#   scripts/prove_all.sh --replay    only replays the scripts in docs/level-proofs (each with the
#                                    command in its header), e.g. on another build
# ZORBLY=PATH picks the program (default build/release/zorbly; the scripts replay on the build
# that found them). Exit code: that of zorbly level prove (0 when every level was proven).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
zorbly=$(realpath -m "${ZORBLY:-$root/build/release/zorbly}")
if [ ! -x "$zorbly" ]; then
  echo "prove_all: no program at $zorbly (cmake --preset release && cmake --build --preset release)" >&2
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ "${1:-}" = "--replay" ]; then
  failed=0
  n=0
  for script in "$root"/docs/level-proofs/*.script; do
    case "$script" in *.best.script) continue ;; esac
    n=$((n + 1))
    name=$(basename "$script" .script)
    # The header's replay command, run with this program and a data folder of its own.
    read -r -a cmd < <(sed -n 's/^#   zorbly //p' "$script" | head -1)
    if (cd "$root/docs/level-proofs" && "$zorbly" "${cmd[@]}" --data-dir "$work/$name" >/dev/null 2>"$work/$name.err"); then
      echo "replay $name: wins"
    else
      echo "replay $name: FAILED: $(head -c 300 "$work/$name.err")"
      failed=$((failed + 1))
    fi
  done
  echo "prove_all: $((n - failed)) of $n replays win"
  [ "$failed" -eq 0 ]
  exit
fi

# The courses' difficulty number per level (the hazard points `zorbly level difficulty` counts),
# when the program has that tool.
difficulty=()
if "$zorbly" level difficulty --all >"$work/difficulty.txt" 2>"$work/difficulty.err"; then
  python3 - "$work/difficulty.txt" "$work/difficulty.json" <<'PY'
import json, sys
rows = [l.split() for l in open(sys.argv[1]) if l.strip()]
head = rows[0]
col = head.index("hazard")
out = {r[0]: float(r[col]) for r in rows[1:] if len(r) > col and r[1] == "plain"}
json.dump(out, open(sys.argv[2], "w"))
PY
  difficulty=(--difficulty "$work/difficulty.json")
else
  echo "prove_all: no difficulty numbers ($(head -c 200 "$work/difficulty.err"))" >&2
fi

rm -rf "$root/docs/level-proofs"
rc=0
"$zorbly" level prove --all --out "$root/docs/level-proofs" --table "$work/table.md" \
  --chart "$root/docs/difficulty.png" --budget 60000 "${difficulty[@]}" "$@" 2> >(tee "$work/prove.err" >&2) || rc=$?
wait

commit=$(git -C "$root" log -1 --no-merges --format='%h %s' -- assets/Levels assets/prefabs 2>/dev/null | cut -c1-90 || true)
{
  echo "# The numbered levels played to their finish"
  echo
  echo "Written by \`scripts/prove_all.sh\` (\`zorbly level prove --all\`, docs/level-tools.md) on the"
  echo "release build, against the courses as of \`${commit:-unknown}\`. Each level's winning taps are"
  echo "in \`docs/level-proofs/NAME.script\`, whose header gives the command that replays it; the tool"
  echo "replayed every one in a process of its own. The curve: [difficulty.png](difficulty.png)."
  echo
  if grep -q '^not proven: ' "$work/prove.err"; then
    echo "**Not proven** (the best play the search found is in \`docs/level-proofs/NAME.best.script\`):"
    echo
    sed -n 's/^not proven: \(.*\)$/- \1/p' "$work/prove.err" | sed "s|$root/||g"
    echo
  fi
  sed '1{/^# /d}' "$work/table.md" | sed '1{/^$/d}'
} >"$root/docs/level-proofs.md"
exit $rc
