# The player's sound and music switches, through the binary: with "SoundOn" False stored before
# the start, the ball's contact sounds are never started and the game's own effects play only
# silently; with "MusicOn" False the music stays muted through going to the background and
# back. The same seeded play with sound on is the control: there the contact sounds are heard.
# Three headless runs of 40, 40 and 15 game seconds: about 15 s under the sanitizer build on
# 2 cores.
. "$(dirname "$0")/lib/common.bash"

CONTACT="rim_hit platform_hit wall_hit trampoline"

# profile NAME KEY VALUE: a stored profile (one short launch) with KEY set to VALUE.
profile() {
  local d="$WORK/$1"
  printf 'frames 2\n' >"$WORK/init.script"
  run "$1.init" --headless --seed 3 --size 180x320 --data-dir "$d" --script "$WORK/init.script"
  expect_exit "$1.init" 0
  sqlite3 "$d/settings.sqlite3" "UPDATE prefs SET value = '$3' WHERE key = '$2'"
}

# The same play (built-in player, seed 3) on each profile; the dump shows what was started.
printf 'wait 40\ndump %s\n' "$WORK/play.json" >"$WORK/play.script"
play() {
  run "$1" --headless --autoplay --seed 3 --size 180x320 --data-dir "$WORK/$1" --script "$WORK/play.script"
  expect_exit "$1" 0
  cp "$WORK/play.json" "$WORK/$1.json"
}

profile sound_on SoundOn True
play sound_on
profile sound_off SoundOn False
play sound_off

python3 - "$WORK/sound_on.json" "$WORK/sound_off.json" $CONTACT <<'PY' || fail "sound switch (see above)"
import json, sys
on, off = (json.load(open(p))["audio"] for p in sys.argv[1:3])
contact = sys.argv[3:]
problems = []
heard_on = {c: on["played"].get(c, {}).get("audible", 0) for c in contact}
if sum(heard_on.values()) == 0:
    problems.append(f"control run with sound on heard no contact sound: {on['played']}")
started_off = {c: off["played"][c] for c in contact if c in off["played"]}
if started_off:
    problems.append(f"sound off, yet contact sounds were started: {started_off}")
if not off["isSoundStopedByUser"] or off["isSoundPlaying"]:
    problems.append(f"sound off: flags {off['isSoundStopedByUser']}, playing {off['isSoundPlaying']}")
# The manager's own effects still run, at volume 0.
effects = {k: v for k, v in off["played"].items() if not k.startswith("music")}
if not effects or any(v["audible"] for v in effects.values()):
    problems.append(f"sound off: effects {effects}")
if off["music"]["volume"] != 1 or off["music"]["mute"]:
    problems.append(f"sound off must leave the music alone: {off['music']}")
print("contact sounds heard with sound on:", heard_on)
for p in problems: print(p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY

# Music off, then the application goes to the background and comes back during a run.
profile music_off MusicOn False
cat >"$WORK/pause.script" <<SCRIPT
wait 10
dump $WORK/m_before.json
pause
frames 2
dump $WORK/m_paused.json
resume
wait 3
dump $WORK/m_resumed.json
SCRIPT
run music_off --headless --autoplay --seed 3 --size 180x320 --data-dir "$WORK/music_off" --script "$WORK/pause.script"
expect_exit music_off 0
python3 - "$WORK"/m_before.json "$WORK"/m_paused.json "$WORK"/m_resumed.json <<'PY' || fail "music switch (see above)"
import json, sys
problems = []
for path in sys.argv[1:]:
    d = json.load(open(path))
    a = d["audio"]
    m = a["music"]
    if not a["isMusicStopedByUser"] or m["volume"] != 0 or not m["mute"]:
        problems.append(f"{path}: music not off: {a}")
    if not a["isSoundPlaying"]:
        problems.append(f"{path}: music off must leave sound on")
paused = json.load(open(sys.argv[2]))
if paused["timeScale"] != 0:
    problems.append(f"the pause did not pause the run: {paused['timeScale']}")
for p in problems: print(p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY

finish
