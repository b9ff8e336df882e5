# Script errors stop the run with exit code 2 and name the line; syntax errors are found
# before anything runs.
. "$(dirname "$0")/lib/common.bash"

# name | expected message | script (\n separated)
while IFS='|' read -r name text body; do
  [ -z "$name" ] && continue
  printf '%b\n' "$body" >"$WORK/$name.script"
  run "$name" --headless --data-dir "$WORK/data" --script "$WORK/$name.script"
  expect_exit "$name" 2 && expect_err "$name" "$text"
done <<'EOF_CASES'
unknown|script:3: unknown command 'jump'|# a comment\n\njump
bad_number|script:1: wait: 'soon' is not a number|wait soon
negative_wait|script:2: wait: seconds must not be negative|frames 1\nwait -1
frames_fraction|script:1: frames: '1.5' is not a whole number|frames 1.5
arg_count|script:1: wait takes 1 argument|wait 1 2
tap_one_arg|script:1: tap takes no arguments or two|tap 0.5
tap_range|script:1: tap: X and Y must be between 0 and 1|tap 1.5 0.5
quit_args|script:1: quit takes 0 arguments|quit now
expect_what|script:1: expect: only 'expect page NAME', 'expect text PATH TEXT' and 'expect dump KEY VALUE' are known|expect score 3
expect_text_args|script:1: expect text needs a path and the text|expect text Score
until_what|script:1: until: only 'until page NAME [SECONDS]', 'until popup NAME [SECONDS]' and 'until dump KEY VALUE [SECONDS]' are known|until score 3
until_args|script:1: until page takes a name and at most a number of seconds, got 0|until page
until_page_time|script:2: until page GameOverPage: not up after 0.5 s (the current page is LoadingScreen)|wait 0.1\nuntil page GameOverPage 0.5
until_popup_time|script:3: until popup InformationPopup: not up after 0.2 s (open popups: none)|# nothing opens it\nwait 0.1\nuntil popup InformationPopup 0.2
expect_text_reads|script:2: expected text BestScore to read "Best Score: 5", it reads "Best Score: 0"|until page MainPage 20\nexpect text BestScore Best Score: 5
expect_text_hidden|script:2: expected text Subtitle to read "BOUNCE", but no visible text is Subtitle|wait 0.1\nexpect text Subtitle BOUNCE
dump_noname|script:1: dump needs a file name|dump
press_missing|script:2: no active, interactable button NoSuchButton|wait 0.1\npress NoSuchButton
expect_page|script:1: expected page NoSuchPage|expect page NoSuchPage
up_without_down|script:1: up without a pointer down|up
EOF_CASES

# The whole script is checked first: a mistake on line 3 means line 1 never ran.
printf 'dump %s\nwait 1\nfly away\n' "$WORK/early.json" >"$WORK/early.script"
run early --headless --data-dir "$WORK/data" --script "$WORK/early.script"
expect_exit early 2 && expect_err early "script:3:"
[ -e "$WORK/early.json" ] && fail "a script with a syntax error on line 3 ran line 1"

# A command that fails at run time stops the script there.
printf 'press Nothing\ndump %s\n' "$WORK/after.json" >"$WORK/after.script"
run after --headless --data-dir "$WORK/data" --script "$WORK/after.script"
expect_exit after 2
[ -e "$WORK/after.json" ] && fail "the script went on after a failed command"

finish
