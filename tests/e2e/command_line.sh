# The command line: help, version, the tool form, and every kind of bad option.
. "$(dirname "$0")/lib/common.bash"

run help --help
expect_exit help 0 && grep -q "usage: zorbly" "$WORK/help.out" || fail "--help: no usage on stdout"

run version --version
expect_exit version 0
grep -qE "^zorbly [0-9]+\.[0-9]+\.[0-9]+$" "$WORK/version.out" || fail "--version printed: $(cat "$WORK/version.out")"

# The tool form: the shipped level files are all sound.
run level level check
expect_exit level 0

echo "wait 1" >"$WORK/ok.script"
# name | expected text on stderr | arguments
while IFS='|' read -r name text args; do
  [ -z "$name" ] && continue
  # shellcheck disable=SC2086
  eval "set -- $args"
  run "$name" "$@"
  expect_exit "$name" 2 && expect_err "$name" "$text"
done <<EOF_CASES
unknown|unknown option '--bogus'|--headless --seconds 1 --bogus
stray|unexpected argument 'extra'|--headless --seconds 1 extra
missing_value|--data-dir needs a value|--headless --seconds 1 --data-dir
size_word|--size|--headless --seconds 1 --size big
size_one|--size|--headless --seconds 1 --size 750
size_zero|--size|--headless --seconds 1 --size 0x100
size_negative|--size|--headless --seconds 1 --size -5x100
seed_word|--seed|--headless --seconds 1 --seed abc
seed_negative|--seed|--headless --seconds 1 --seed -3
seconds_word|--seconds|--headless --seconds soon
seconds_negative|--seconds: must not be negative|--headless --seconds -1
seconds_nan|--seconds|--headless --seconds nan
ads_policy|--ads|--headless --seconds 1 --ads maybe
clear_color|--clear-color: expected six hexadecimal digits|--headless --seconds 1 --clear-color pink
clear_color_short|--clear-color: expected six hexadecimal digits|--headless --seconds 1 --clear-color FFF
script_missing|--script: no such file|--headless --script $WORK/nope.script
screenshot_ext|--screenshot|--headless --seconds 1 --screenshot shot.jpg
flag_value|--headless takes no value|--headless=yes --seconds 1
endless_headless|headless runs need --script or --seconds|--headless
level_late|'level' must come first|--headless level check
ref_one|--reference-addresses: expected two addresses|--headless --seconds 1 --reference-addresses http://127.0.0.1:9/
ref_three|--reference-addresses: expected two addresses|--headless --seconds 1 --reference-addresses http://127.0.0.1:1/,http://127.0.0.1:2/,http://127.0.0.1:3/
ref_scheme|is not an http or https address|--headless --seconds 1 --reference-addresses file:///etc/passwd,http://127.0.0.1:9/
ref_public|an automated run requests one only with --online|--headless --seconds 1 --reference-addresses https://example.com/,http://127.0.0.1:9/
ref_script|an automated run requests one only with --online|--fixed-frames --seconds 1 --reference-addresses http://127.0.0.1:9/,https://example.com/
online_value|--online takes no value|--headless --seconds 1 --online=yes
EOF_CASES

# Runtime failures are exit code 1.
run no_assets --headless --seconds 1 --data-dir "$WORK/d1" --assets "$WORK/no-such-assets"
expect_exit no_assets 1 && expect_err no_assets "assets folder not found"
run no_scene --headless --seconds 1 --data-dir "$WORK/d2" --scene no_such_scene
expect_exit no_scene 1 && expect_err no_scene "no_such_scene"

finish
