#!/usr/bin/env bash
# Scripted headless runs of the menus through the real program, checked from
# the script driver's answers and the saved user data file.
# usage: menus_run.sh CASE VELL SOURCE_DIR WORK_DIR
#   CASE: newcomer | oldreview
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
    # The review after each pass: every line, the learner's lines' words in
    # the right-word colour, the Japanese on "日本語" and back.
    queries=$(jq -s -c '[.[] | select(.object?) | .object]' "$answers")
    check "the review lists the conversation's ten lines" \
      '[.[] | select(.name == "Sentence 10 English")][0].text == "Thank you for your time. See you on Wednesday."' "$queries"
    check "Ms. Carter's line is black: she reads it, nothing is judged" \
      '[.[] | select(.name == "Sentence 1 English")][0].words | length > 0 and all(.[]; .color == "#000000FF")' "$queries"
    check "the learner's line said right shows every word in the right-word colour, on every pass and after 英語" \
      '[.[] | select(.name == "Sentence 2 English")] | length == 4 and all(.[]; .active and (.words | length == 10 and all(.[]; .color == "#008000FF")))' "$queries"
    check "日本語 shows the Japanese line" \
      '[.[] | select(.name == "Sentence 2 Japanese")][0] | .active and .text == "おはようございます、カーターさん。お会いできて光栄です。"' "$queries"
    [ "$(logged "Scene loaded: Review")" -eq 3 ] || fail "expected three reviews"
    check "the quit challenge left the progress as it was" \
      '[.[] | .UserData.LevelProgress[] | select(._key == 1) | ._value] | .[3] == 1' "$states"
    for name in menu-landing menu-episodes menu-transition-half menu-challenges-bar menu-challenges-return \
                review-complete review-english review-japanese; do
      file="$shots/$name.png"
      [ -s "$file" ] || fail "no screenshot $file"
      [ "$(file -b "$file" | cut -d, -f2)" = " 750 x 1334" ] || fail "$file is not 750 x 1334"
    done
    echo "screenshots in $shots"
    ;;
  oldreview)
    echo '{"OldReviewPanel": 1}' > "$data/preferences.json"
    # A learner who has seen the tutorial: the start opens the menu.
    jq -c '.HasViewedTutorial = true' "$src/resources/JsonFiles/userData.json" > "$data/userData.json"
    play "$scripts/oldreview.script"
    queries=$(jq -s -c '[.[] | select(.object?) | .object]' "$answers")
    check "a key word of the line is an underlined, pressable word button" \
      '[.[] | select(.name == "Word: schedule")][0] | .interactable == true and .text == "schedule"' "$queries"
    check "an ordinary word is not pressable" '[.[] | select(.name == "Word: Ken.")][0].interactable == false' "$queries"
    [ "$(logged "Scene loaded: Review_Old")" -eq 1 ] || fail "the preference did not open the older review"
    for name in review-old review-old-gloss review-old-japanese; do
      file="$shots/$name.png"
      [ -s "$file" ] || fail "no screenshot $file"
      [ "$(file -b "$file" | cut -d, -f2)" = " 750 x 1334" ] || fail "$file is not 750 x 1334"
    done
    echo "screenshots in $shots"
    ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac
echo "menus $case_name: passed"
