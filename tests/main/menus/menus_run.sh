#!/usr/bin/env bash
# Scripted headless runs of the menus through the real program, checked from
# the script driver's answers and the saved user data file.
# usage: menus_run.sh CASE VELL SOURCE_DIR WORK_DIR
#   CASE: newcomer
# Screenshots go to $VELL_SCREENSHOTS (default WORK_DIR/screenshots).
set -euo pipefail
case_name=$1; vell=$2; src=$3; work=$4
scripts="$src/tests/main/menus/scripts"
shots=${VELL_SCREENSHOTS:-$work/screenshots}
data="$work/$case_name-data"
rm -rf "$data"; mkdir -p "$data" "$work" "$shots"
answers="$work/$case_name-answers.jsonl"; log="$work/$case_name-log.txt"
fail() { echo "FAIL ($case_name): $*"; echo "--- last log lines:"; tail -n 30 "$log"; exit 1; }

play() {
  local script="$work/$case_name.script"
  sed -e "s#@SHOTS@#$shots#g" "$1" > "$script"; shift
  "$vell" --headless --data-dir "$data" "$@" --script - < "$script" > "$answers" 2> "$log" \
    || fail "vell exited with status $?"
  local steps; steps=$(grep -cv '^\s*\(#.*\)\?$' "$script")
  [ "$(wc -l < "$answers")" -eq "$steps" ] || fail "$(wc -l < "$answers") answers for $steps steps"
  local bad; bad=$(jq -c 'select(.ok != true)' "$answers")
  [ -z "$bad" ] || fail "a step failed: $bad"
}
check() {  # check DESCRIPTION JQ_FILTER INPUT: the filter must yield true
  echo "$3" | jq -e "$2" > /dev/null || fail "$1 (got: $(echo "$3" | cut -c1-600))"
}
logged() { grep -cF -- "$1" "$log" || true; }

case "$case_name" in
  newcomer)
    play "$scripts/newcomer.script"
    states=$(jq -s -c '[.[] | select(has("state")) | .state]' "$answers")
    check "the challenge's progress after each of its three levels" \
      '[.[] | .UserData.LevelProgress[] | select(._key == 1) | ._value] | (.[0] > 0.333 and .[0] < 0.334) and (.[1] > 0.666 and .[1] < 0.667) and .[2] == 1' "$states"
    check "each return's sequence ran once and was reset" \
      'all(.[]; .ChallengeIdJustUnlocked == -1 and .LastChallengeCompletedSuccesfully == false and .SelectedEpisode == "Episode 1")' "$states"
    # Queries of the next challenge: before the run, then after each level.
    next=$(jq -s -c '[.[] | select(.object.name? == "Office Vocabulary") | .object.interactable]' "$answers")
    check "the next challenge is locked until the third level is passed" '. == [false, false, false, true]' "$next"
    first=$(jq -s -c '[.[] | select(.object.name? == "Meeting a New Client") | .object.interactable]' "$answers")
    check "the played challenge stays tappable" 'all(.[]; . == true)' "$first"
    [ "$(logged "Challenge completed, CurrentLevelID: EP1_Meeting")" -eq 3 ] || fail "expected three passes"
    [ "$(logged "Scene transition is already taking place!")" -eq 0 ] || fail "a scene change was asked for twice"
    check "userData.json holds the completed challenge" '.LevelProgress | tostring | test("\"_value\":1")' "$(cat "$data/userData.json")"
    for name in landing episodes transition-half challenges-bar challenges-return; do
      file="$shots/menu-$name.png"
      [ -s "$file" ] || fail "no screenshot $file"
      [ "$(file -b "$file" | cut -d, -f2)" = " 750 x 1334" ] || fail "$file is not 750 x 1334"
    done
    echo "screenshots in $shots"
    ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac
echo "menus $case_name: passed"
