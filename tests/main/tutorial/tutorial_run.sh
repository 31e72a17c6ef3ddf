#!/usr/bin/env bash
# Scripted headless runs of the first start through the real program, checked
# from the script driver's answers, the log and the saved files.
# usage: tutorial_run.sh CASE VELL SOURCE_DIR WORK_DIR
#   CASE: first-start | skip | replay
# Screenshots go to $VELL_SCREENSHOTS (default WORK_DIR/screenshots).
set -euo pipefail
case_name=$1; vell=$2; src=$3; work=$4
scripts="$src/tests/main/tutorial/scripts"
shots=${VELL_SCREENSHOTS:-$work/screenshots}
data="$work/$case_name-data"
rm -rf "$data"; mkdir -p "$data" "$work" "$shots"
fail() { echo "FAIL ($case_name): $*"; echo "--- last log lines:"; tail -n 30 "$log"; exit 1; }

# play NAME SCRIPT: one start of the app on the case's data folder; every step must pass.
play() {
  local name=$1 script="$work/$case_name-$1.script"
  answers="$work/$case_name-$name-answers.jsonl"; log="$work/$case_name-$name-log.txt"
  sed -e "s#@SHOTS@#$shots#g" "$2" > "$script"
  "$vell" --headless --data-dir "$data" --script - < "$script" > "$answers" 2> "$log" \
    || fail "vell exited with status $?"
  local steps; steps=$(grep -cv '^\s*\(#.*\)\?$' "$script")
  [ "$(wc -l < "$answers")" -eq "$steps" ] || fail "$(wc -l < "$answers") answers for $steps steps"
  local bad; bad=$(jq -s -c 'to_entries[] | select(.value.ok != true) | {step: (.key + 1)} + .value' "$answers")
  [ -z "$bad" ] || fail "$name: a step failed: $bad"
}
check() {  # check DESCRIPTION JQ_FILTER INPUT: the filter must yield true
  echo "$3" | jq -e "$2" > /dev/null || fail "$1 (got: $(echo "$3" | cut -c1-600))"
}
logged() { grep -cF -- "$1" "$log" || true; }
state() { jq -s -c '[.[] | select(has("state"))] | last | .state' "$answers"; }

# After the tutorial: the flag is saved, and nothing the tutorial did reached the progress.
check_nothing_recorded() {
  local file="$data/userData.json"
  check "userData.json says the tutorial was viewed and holds no progress" \
    '.HasViewedTutorial == true and (.LevelProgress | length == 0) and (.VocabData | length == 0)
     and (.SkillData | length == 0) and .MostRecentlyCompletedChallenge == ""' "$(cat "$file")"
}

# The second start opens on the menu, not on the tutorial.
second_start() {
  play second "$scripts/second-start.script"
  [ "$(logged "Loading scene Tutorial")" -eq 0 ] || fail "the second start opened the tutorial"
  check "the menu shows its first panel" '.UserData.HasViewedTutorial == true' "$(state)"
}

case "$case_name" in
  first-start)
    play first "$scripts/first-start.script"
    [ "$(logged "Loading scene Tutorial")" -eq 1 ] || fail "the first start did not open the tutorial once"
    [ "$(logged "Tutorial conversation completed")" -eq 1 ] || fail "the tutorial's conversation did not end once"
    [ "$(logged "++Mood on Finish Speaking")" -eq 2 ] || fail "expected the two Spoken lines accepted on release"
    # Only the second Spoken line was held long enough to listen.
    [ "$(logged "StartListening(), Nice to meet")" -eq 0 ] || fail "listening started after a quick release"
    [ "$(logged "StartListening(), Sounds good")" -eq 1 ] || fail "the held line did not listen once"
    check "the key word is lit before talking and back to black while talking" \
      '[.[] | select(.object.name? == "BubbleText") | .object.words | map(.color)] as [$before, $during]
       | $before[6] == "#F08000FF" and ($before[1:6] | all(. == "#000000FF")) and ($during | all(. == "#000000FF"))' \
      "$(jq -s -c '.' "$answers")"
    check "the e-mail address is the login id" '.UserLoginID == "ken@example.com"' "$(cat "$data/preferences.json")"
    check_nothing_recorded
    for name in welcome email listen your-turn key-words review complete unlocked; do
      file="$shots/tutorial-$name.png"
      [ -s "$file" ] || fail "no screenshot $file"
      [ "$(file -b "$file" | cut -d, -f2)" = " 750 x 1334" ] || fail "$file is not 750 x 1334"
    done
    second_start
    ;;
  skip)
    play first "$scripts/skip.script"
    check_nothing_recorded
    check "skipping asks for no e-mail address" '(.UserLoginID // "") == ""' "$(cat "$data/preferences.json" 2>/dev/null || echo '{}')"
    second_start
    ;;
  replay)
    play first "$scripts/skip.script"
    prefs="$data/preferences.json"
    { cat "$prefs" 2>/dev/null || echo '{}'; } | jq -c '. + {"UserLoginID": "ken@example.com"}' > "$prefs.new"
    mv "$prefs.new" "$prefs"
    play replay "$scripts/replay.script"
    [ "$(logged "Loading scene Tutorial")" -eq 1 ] || fail "the settings did not open the tutorial"
    [ "$(logged "Tutorial conversation completed")" -eq 1 ] || fail "the replayed conversation did not end"
    check_nothing_recorded
    ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac
echo "tutorial $case_name: passed"
