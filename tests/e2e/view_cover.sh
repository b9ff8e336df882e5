# The backdrop covers the whole view at every screen shape, and after the screen is resized:
# every run clears its frames to a colour nothing in the game draws (--clear-color FF00FF), so
# a single pixel of that colour in a screenshot is a part of the view the backdrop leaves bare.
# Looked at on the main page and in a run, for each course skin, on tall phones, tablets and
# landscape screens, after two headless resizes, and in a window (under Xvfb) resized twice.
# After each resize corner and dock buttons are pressed: `press` fails on a button that is off
# the screen or covered.
# Bounded: 9 runs of about 13 s of frames each and 18 PNGs read in Python (about 4 s for each
# full-HD or larger one); 2.5 minutes in the sanitizer build on a busy 15-core machine, expect
# 4 to 6 minutes on 2 cores.
. "$(dirname "$0")/lib/common.bash"

MAGENTA=FF00FF

# count_colour FILE RRGGBB: prints how many pixels of the PNG have exactly that colour.
count_colour() {
  python3 - "$1" "$2" <<'PY'
import struct, sys, zlib
path, want = sys.argv[1], tuple(bytes.fromhex(sys.argv[2]))
data = open(path, "rb").read()
if data[:8] != b"\x89PNG\r\n\x1a\n":
    sys.exit(path + ": not a PNG")
pos, idat = 8, []
while pos < len(data):
    n, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b"IHDR":
        w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        if depth != 8 or ctype not in (2, 6) or interlace:
            sys.exit(path + ": only 8-bit RGB or RGBA PNGs are read here")
        bpp = 3 if ctype == 2 else 4
    elif kind == b"IDAT":
        idat.append(body)
    pos += 12 + n
raw = zlib.decompress(b"".join(idat))
stride, prev, found = w * bpp, bytearray(w * bpp), 0
for y in range(h):
    start = y * (stride + 1)
    f, row = raw[start], bytearray(raw[start + 1:start + 1 + stride])
    if f == 1:
        for i in range(bpp, stride):
            row[i] = (row[i] + row[i - bpp]) & 255
    elif f == 2:
        row = bytearray((x + p) & 255 for x, p in zip(row, prev))
    elif f == 3:
        for i in range(stride):
            row[i] = (row[i] + ((row[i - bpp] if i >= bpp else 0) + prev[i]) // 2) & 255
    elif f == 4:
        for i in range(stride):
            a = row[i - bpp] if i >= bpp else 0
            b, c = prev[i], (prev[i - bpp] if i >= bpp else 0)
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    found += sum(1 for px in zip(row[0::bpp], row[1::bpp], row[2::bpp]) if px == want)
    prev = row
print(found)
PY
}

# expect_covered NAME FILE W H: FILE is a WxH PNG without a pixel of the clear colour.
expect_covered() {
  local size n
  size=$(png_size "$2" 2>/dev/null)
  if [ "$size" != "$3 $4" ]; then
    fail "$1: expected a $3x$4 screenshot, got '${size:-no PNG}'"
    return
  fi
  n=$(count_colour "$2" "$MAGENTA")
  [ "$n" = 0 ] || fail "$1: $n pixels of the view are not covered by the backdrop ($2)"
}

# profile DIR COHORT: a data folder whose player is in that cohort, with its course and ball,
# and so sees its course skin (-1 the default settings: Classic; 0 Candy; 1 Neon). A returning
# player's loading is short.
profile() {
  local course=MainEndless player=Default01
  [ "$2" = 0 ] && course=MainEndlessClassic player=Default02
  [ "$2" = 1 ] && course=MainEndlessSwish player=Default03
  mkdir -p "$1"
  sqlite3 "$1/settings.sqlite3" \
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','float','text')), value NOT NULL);
     INSERT INTO prefs VALUES ('MaxScore', 'int', 0), ('CohortId', 'int', $2), ('MainEndless', 'text', '$course'),
       ('UserDefaultPlayer', 'text', '$player');"
}

# A main page, then a few seconds of a run.
cat >"$WORK/look.script" <<SCRIPT
wait 9
expect page MainPage
screenshot $WORK/main.png
press PlayButton
wait 0.5
tap
wait 0.6
tap
wait 1.5
screenshot $WORK/run.png
SCRIPT
# look NAME SIZE COHORT
look() {
  profile "$WORK/d-$1" "$3"
  run "$1" --headless --size "$2" --seed 3 --clear-color "$MAGENTA" --data-dir "$WORK/d-$1" --script "$WORK/look.script"
  expect_exit "$1" 0 || return
  expect_covered "$1: main page" "$WORK/main.png" "${2%x*}" "${2#*x}"
  expect_covered "$1: run" "$WORK/run.png" "${2%x*}" "${2#*x}"
}
for size in 1080x2340 1536x2048 1334x750 1920x1080 450x800; do
  look "neon-$size" "$size" 1
done
look candy-1334x750 1334x750 0
look classic-1536x2048 1536x2048 -1

# Resized twice, headless: from a phone to a landscape screen on the main page, then to a tall
# phone during a run.
cat >"$WORK/resize.script" <<SCRIPT
wait 9
resize 1334 750
screenshot $WORK/r1.png
press SoundButton
press CloseSoundButton
wait 0.5
press LeaderboardsButton
until popup InformationPopup 2
wait 0.5
screenshot $WORK/r1p.png
press OkButton
wait 0.5
press PlayButton
wait 1
tap
wait 0.5
resize 1080 2340
wait 0.5
screenshot $WORK/r2.png
SCRIPT
profile "$WORK/d-resize" 1
run resize --headless --size 450x800 --seed 3 --clear-color "$MAGENTA" --data-dir "$WORK/d-resize" \
  --script "$WORK/resize.script"
if expect_exit resize 0; then
  expect_covered "resized to 1334x750" "$WORK/r1.png" 1334 750
  expect_covered "resized to 1334x750, the leaderboards' offline popup" "$WORK/r1p.png" 1334 750
  expect_covered "resized to 1080x2340" "$WORK/r2.png" 1080 2340
fi

# The same in a real window: the window system delivers the new sizes as window events.
if command -v xvfb-run >/dev/null 2>&1; then
  profile "$WORK/d-window" 0
  cat >"$WORK/window.script" <<SCRIPT
wait 9
resize 800 600
wait 0.5
screenshot $WORK/w1.png
press SoundButton
press CloseSoundButton
wait 0.5
press LevelsButton
press BackButton
resize 600 1000
wait 0.5
screenshot $WORK/w2.png
press AboutUsButton
quit
SCRIPT
  unset SDL_VIDEODRIVER
  # As in windowed_xvfb.sh: the X and GL libraries keep allocations the leak check cannot name.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  timeout 300 xvfb-run -a -s "-screen 0 1280x1280x24" "$ZORBLY" --seed 3 --clear-color "$MAGENTA" \
    --data-dir "$WORK/d-window" --size 450x800 --script "$WORK/window.script" >"$WORK/window.out" 2>"$WORK/window.err"
  RC=$?
  if expect_exit window 0; then
    expect_covered "window resized to 800x600" "$WORK/w1.png" 800 600
    expect_covered "window resized to 600x1000" "$WORK/w2.png" 600 1000
  fi
else
  echo "SKIP (window part): xvfb-run is not installed (scripts/setup installs xvfb)"
fi

finish
