# zorbly level check / search / preview on a small fixture assets folder: eight templates
# (basket, obstacle, walls, ...) and a few level files.
source "$(dirname "$0")/lib/common.bash"
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$SRC/tests/lsan.supp:print_suppressions=0}
FIX="$SRC/tests/e2e/fixtures/level_tools"

# ---- check: the good fixtures pass ----
run check_good level check --assets "$FIX"
expect_exit check_good 0
grep -q "0 problems" "$WORK/check_good.out" || fail "check_good: no clean summary: $(cat "$WORK/check_good.out")"

# ---- check: a broken copy fails and names every problem ----
cp -r "$FIX" "$WORK/broken"
echo '{"Name":"too_high","Endless":false,"Layers":[3,9]}' >"$WORK/broken/Levels/too_high.txt"
echo '{"Name":"bad_endless","Endless":true,"Layers":[1,2]}' >"$WORK/broken/Levels/bad_endless.txt"
echo 'this is not json' >"$WORK/broken/Levels/garbage.txt"
run check_broken level check --assets "$WORK/broken"
expect_exit check_broken 1
expect_err check_broken "Levels/too_high.txt: layer 9 is above the template count 8"
expect_err check_broken "Levels/bad_endless.txt: invalid endless file"
expect_err check_broken "Levels/garbage.txt: unreadable file"
grep -q "3 problems" "$WORK/check_broken.out" || fail "check_broken: summary: $(cat "$WORK/check_broken.out")"
if grep -q "plain_337" "$WORK/check_broken.err"; then fail "check_broken: a good file was reported"; fi

# ---- check: no template list is a failure, not a pass ----
mkdir -p "$WORK/empty/Levels"
run check_nolist level check --assets "$WORK/empty"
expect_exit check_nolist 1
expect_err check_nolist "layer template list"

# ---- search: 3 is in the plain file 3,3,7 once; 12 is nowhere ----
run search level search 3,12 --assets "$FIX"
expect_exit search 0
# The block under "3:" and the block under "12:".
block() { awk -v h="$1:" '$0 == h {on = 1; next} /^[^ ]/ {on = 0} on' "$WORK/search.out"; }
n=$(block 3 | grep -c "^  plain plain_337$")
[ "$n" = 1 ] || fail "search: plain_337 listed $n times under 3; output: $(cat "$WORK/search.out")"
block 3 | grep -q "^  endless endless_a$" || fail "search: endless_a (pool holds 3) not under 3"
if block 12 | grep -q "plain_337"; then fail "search: plain_337 listed under 12"; fi
block 12 | grep -q "(none)" || fail "search: 12 should match nothing; output: $(cat "$WORK/search.out")"

# ---- preview: the PNG covers the course and shows the basket and the obstacle ----
run preview level preview basket_then_spike --out "$WORK/preview.png" --assets "$FIX"
expect_exit preview 0
size=$(png_size "$WORK/preview.png")
# 6 + 4 units of layers plus a unit above and below at 40 px per unit; 11 units wide.
[ "$size" = "440 480" ] || fail "preview: size '$size', expected '440 480'"
python3 - "$WORK/preview.png" <<'PY' || fail "preview: basket or obstacle not drawn where the layers put them"
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
pos, idat, w, h, ctype = 8, b"", 0, 0, 0
while pos < len(data):
    n, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b"IHDR":
        w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
    elif kind == b"IDAT":
        idat += body
    pos += 12 + n
bpp = {2: 3, 6: 4}[ctype]
raw = zlib.decompress(idat)
rows, prev, i = [], bytearray(w * bpp), 0
for _ in range(h):
    f, line = raw[i], bytearray(raw[i + 1:i + 1 + w * bpp])
    i += 1 + w * bpp
    for x in range(len(line)):
        a = line[x - bpp] if x >= bpp else 0
        b = prev[x]
        c = prev[x - bpp] if x >= bpp else 0
        if f == 1: line[x] = (line[x] + a) & 255
        elif f == 2: line[x] = (line[x] + b) & 255
        elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prev = line
def px(x, y):
    return tuple(rows[y][x * bpp:x * bpp + 3])
# First layer (basket, 6 units) centred at y = -3: hoop at x = 1.5; second layer (obstacle,
# 4 units) centred at y = -8: spike at x = -2. Picture: x from -5.5, y from +1, 40 px a unit.
hoop, spike, empty = px(280, 160), px(140, 360), px(60, 160)
ok = hoop[0] > 200 and 100 < hoop[1] < 170 and hoop[2] < 60  # orange
ok = ok and max(spike) < 70                                   # dark grey
ok = ok and min(empty) > 200                                  # light backdrop
print("hoop", hoop, "spike", spike, "empty", empty)
sys.exit(0 if ok else 1)
PY

# ---- preview: refusals ----
run preview_missing level preview no_such_level --out "$WORK/missing.png" --assets "$FIX"
expect_exit preview_missing 1
expect_err preview_missing "no_such_level"
[ ! -e "$WORK/missing.png" ] || fail "preview_missing: wrote a picture of nothing"
run preview_noout level preview basket_then_spike --assets "$FIX"
expect_exit preview_noout 2

finish
