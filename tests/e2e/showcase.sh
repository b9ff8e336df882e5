# The showcase scene loads without errors, runs headless for 2 seconds and draws a frame.
. "$(dirname "$0")/lib/common.bash"

run showcase --headless --scene showcase --seconds 2 --log --data-dir "$WORK/data" --screenshot "$WORK/showcase.png"
expect_exit showcase 0
grep -q "^\[error\]" "$WORK/showcase.err" && fail "the showcase logged errors: $(grep '^\[error\]' "$WORK/showcase.err" | head -5)"
size=$(png_size "$WORK/showcase.png" 2>/dev/null)
[ "$size" = "750 1334" ] || fail "showcase.png: expected a 750x1334 PNG, got '${size:-no PNG}'"
# The frame is not one flat colour: sprites, text and particles were drawn on the backdrop.
python3 - "$WORK/showcase.png" <<'PY' || fail "the showcase screenshot is empty"
import sys, zlib, struct
data = open(sys.argv[1], "rb").read()
pos, idat = 8, b""
while pos < len(data):
    n, kind = struct.unpack(">I4s", data[pos:pos + 8])
    if kind == b"IDAT": idat += data[pos + 8:pos + 8 + n]
    pos += 12 + n
raw = zlib.decompress(idat)
sys.exit(0 if len(set(raw[i:i + 3] for i in range(1, len(raw) - 3, 97))) > 20 else 1)
PY

finish
