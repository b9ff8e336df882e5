# Shared by the end-to-end tests: bash FILE <path-to-zorbly> <source-dir>
set -u
ZORBLY=${1:?usage: bash TEST <path-to-zorbly> <source-dir>}
SRC=${2:?usage: bash TEST <path-to-zorbly> <source-dir>}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/zorbly-e2e.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
# Keep the tests away from the user's own data folder.
export XDG_DATA_HOME="$WORK/xdg"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
FAILURES=0

fail() {
  echo "FAIL: $*" >&2
  FAILURES=$((FAILURES + 1))
}

# run NAME ARGS...: runs zorbly with a time-out (RUN_TIMEOUT seconds, 300 unless a test that
# plays for long sets more), keeps stdout/stderr in $WORK/NAME.{out,err} and the exit code in $RC.
run() {
  local name=$1
  shift
  timeout "${RUN_TIMEOUT:-300}" "$ZORBLY" "$@" >"$WORK/$name.out" 2>"$WORK/$name.err"
  RC=$?
}

# expect_exit NAME CODE: the last run's exit code.
expect_exit() {
  if [ "$RC" -ne "$2" ]; then
    fail "$1: exit code $RC, expected $2; stderr: $(head -c 600 "$WORK/$1.err")"
    return 1
  fi
}

# expect_err NAME TEXT: the last run's stderr contains TEXT.
expect_err() {
  if ! grep -qF -- "$2" "$WORK/$1.err"; then
    fail "$1: stderr does not mention '$2'; stderr: $(head -c 600 "$WORK/$1.err")"
    return 1
  fi
}

# png_size FILE: prints "W H" from the PNG's IHDR, or nothing when it is not a PNG.
png_size() {
  python3 - "$1" <<'PY'
import struct, sys
with open(sys.argv[1], "rb") as f:
    head = f.read(24)
if len(head) == 24 and head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR":
    print(*struct.unpack(">II", head[16:24]))
PY
}

finish() {
  if [ "$FAILURES" -ne 0 ]; then
    echo "$FAILURES check(s) failed" >&2
    exit 1
  fi
  echo "ok"
  exit 0
}
