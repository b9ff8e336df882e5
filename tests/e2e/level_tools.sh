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
# Plain files the game reads without complaint but that would start as an empty course.
echo '{"Name":"as_text","Endless":false,"Layers":"1,2,3"}' >"$WORK/broken/Levels/as_text.txt"
echo '{"Name":"no_layers","Endless":false}' >"$WORK/broken/Levels/no_layers.txt"
echo '{"Name":"empty_list","Layers":[]}' >"$WORK/broken/Levels/empty_list.txt"
echo '{"Name":"zero_first","Layers":[0,1,2]}' >"$WORK/broken/Levels/zero_first.txt"
run check_empty level check --assets "$WORK/broken"
expect_exit check_empty 1
expect_err check_empty "Levels/as_text.txt: \"Layers\" is not a list of layer numbers: the level would load as an empty course"
expect_err check_empty "Levels/no_layers.txt: no \"Layers\" list: the level would load as an empty course"
expect_err check_empty "Levels/empty_list.txt: \"Layers\" is empty: the level would load as an empty course"
expect_err check_empty "Levels/zero_first.txt: the first layer number is 0, which ends the course at once"
grep -q "7 problems" "$WORK/check_empty.out" || fail "check_empty: summary: $(cat "$WORK/check_empty.out")"
if grep -q "plain_337" "$WORK/check_empty.err"; then fail "check_empty: a good file was reported"; fi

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

# ---- preview: the "#k" labels sit inside their own layer, whichever way the course grows ----
run preview_up level preview basket_then_spike --bottom-to-top --out "$WORK/up.png" --assets "$FIX"
expect_exit preview_up 0
PYTHONPATH="$SRC/tests/e2e/lib" python3 - "$WORK/preview.png" "$WORK/up.png" <<'PY' || fail "preview: a layer label is outside its layer"
import sys
from png import read_png, pixel
# Both courses: layers of 6 and 4 units from y = 0, a unit of margin, 40 px a unit, so the
# near edges are 40 px (down: rows 40 and 280 from the top) or 40 px from the bottom (up:
# rows 440 and 200). The label text is dark; the backdrop and the layers there are light.
def dark_rows(image, lo, hi):
    return [y for y in range(lo, hi) if any(max(pixel(image, x, y)) < 120 for x in range(4, 90))]
problems = []
for path, edges, inside in ((sys.argv[1], (40, 280), +1), (sys.argv[2], (440, 200), -1)):
    image = read_png(path)
    for edge in edges:
        inner = dark_rows(image, *sorted((edge + inside * 3, edge + inside * 22)))
        outer = dark_rows(image, *sorted((edge - inside * 3, edge - inside * 22)))
        if not inner or outer:
            problems.append(f"{path}: edge row {edge}: text rows inside {inner[:3]}, outside {outer[:3]}")
print("\n".join(problems), file=sys.stderr)
sys.exit(1 if problems else 0)
PY

# ---- preview: --seed picks the endless opening; the same seed draws the same one ----
for seed in 1 2 3 4 5 6; do
  run "seed$seed" level preview endless_a --seed "$seed" --out "$WORK/seed$seed.png" --assets "$FIX"
  expect_exit "seed$seed" 0
  grep -q "seed $seed ->" "$WORK/seed$seed.out" || fail "seed$seed: the seed is not in the summary: $(cat "$WORK/seed$seed.out")"
done
run seed1_again level preview endless_a --seed 1 --out "$WORK/seed1_again.png" --assets "$FIX"
cmp -s "$WORK/seed1.png" "$WORK/seed1_again.png" || fail "preview --seed 1 twice gave different pictures"
# endless_a opens with layer 1 or 2: six seeds that all drew the same opening would mean the
# seed is not used (the chance of it otherwise is 1 in 32, and the draws are fixed per seed).
distinct=$(cd "$WORK" && md5sum seed[1-6].png | cut -d' ' -f1 | sort -u | wc -l)
[ "$distinct" -ge 2 ] || fail "preview: seeds 1 to 6 all drew the same opening"
run seed_bad level preview endless_a --seed -3 --out "$WORK/seed_bad.png" --assets "$FIX"
expect_exit seed_bad 2
expect_err seed_bad "--seed"

# ---- preview: refusals ----
run preview_missing level preview no_such_level --out "$WORK/missing.png" --assets "$FIX"
expect_exit preview_missing 1
expect_err preview_missing "no_such_level"
[ ! -e "$WORK/missing.png" ] || fail "preview_missing: wrote a picture of nothing"
run preview_noout level preview basket_then_spike --assets "$FIX"
expect_exit preview_noout 2

finish
