#!/usr/bin/env bash
# Scripted headless playthroughs of the sample negotiations through the real
# program: the branching negotiation (EP2_Negotiation1) through each of its
# first-level branches to a pass and to a fail, and the slider negotiation
# (EP2_SliderNegotiation1) to a pass and a fail. Checked from the script
# driver's answers, the app state and the saved user data file.
# usage: negotiation_run.sh CASE VELL SOURCE_DIR WORK_DIR
# Screenshots go to $VELL_SCREENSHOTS (default WORK_DIR/screenshots).
set -euo pipefail
case_name=$1; vell=$2; src=$3; work=$4
scripts="$src/tests/main/negotiation/scripts"
content="$src/resources/Conversations/EP2_Negotiation1.json"
shots=${VELL_SCREENSHOTS:-$work/screenshots}
data="$work/$case_name-data"
rm -rf "$data"; mkdir -p "$data" "$work" "$shots"
answers="$work/$case_name-answers.jsonl"; log="$work/$case_name-log.txt"
fail() { echo "FAIL ($case_name): $*"; echo "--- last log lines:"; tail -n 30 "$log"; exit 1; }

# Runs a script through --script - (every step answered); any failed step fails the case.
play() {
  local script="$work/$case_name.script"
  sed -e "s#@SHOTS@#$shots#g" "$1" > "$script"; shift
  "$vell" --headless --data-dir "$data" "$@" --script - < "$script" > "$answers" 2> "$log" \
    || fail "vell exited with status $?"
  local steps; steps=$(grep -cv '^\s*\(#.*\)\?$' "$script")
  [ "$(wc -l < "$answers")" -eq "$steps" ] || fail "$(wc -l < "$answers") answers for $steps steps"
  local bad; bad=$(jq -s -c 'to_entries[] | select(.value.ok != true) | {step: (.key + 1)} + .value' "$answers")
  [ -z "$bad" ] || fail "a step failed: $bad"
}
state() { jq -s -c '[.[] | select(has("state"))] | last | .state' "$answers"; }
game_data() { jq -s -c '[.[] | select(.object.name? == "Game Controller")] | last | .object.gameData' "$answers"; }
check() {  # check DESCRIPTION JQ_FILTER INPUT: the filter must yield true
  echo "$3" | jq -e "$2" > /dev/null || fail "$1 (got: $(echo "$3" | cut -c1-700))"
}
logged() { grep -cF -- "$1" "$log" || true; }
# The run's analytics events, as [{"name", "values"}], whether the embedded
# service has taken them yet or they still wait in the durable outbox (both
# in the data folder).
analytics() {
  { "$(dirname "$vell")/vell-server" events --db "$data/backend.sqlite" --json | jq -c '.[] | {name, values}'
    sqlite3 "$data/outbox.sqlite" "SELECT body FROM outbox WHERE path = '/v1/analytics'" | jq -c '.events[] | {name, values}'
  } | jq -s -c .
}
# The English of the content's lines at these jq paths, in order (the lines a run must have played).
lines_at() { jq -c "[$1] | map(._english)" "$content"; }

# The first stage's lines and the price stage's, by first-level branch.
stage1='._branch[0]._initialConversation[]'
stage2='._branch[1]._initialConversation[]'
opt() { echo "._branch[$1]._options[$2]"; }

check_passed() {  # check_passed EXPECTED_LINES_JSON
  local s; s=$(state)
  check "challenge 6 is complete at its one level" \
    '[.UserData.LevelProgress[] | select(._key == 6) | ._value] == [1]' "$s"
  check "the vocabulary was added" \
    '[.UserData.VocabData[]._english] == ["deliver","partial delivery","express shipping","quote","volume discount","revised contract"]' "$s"
  check "the skills were added" '[.UserData.SkillData[]._headerText] == ["Negotiating","Making proposals"]' "$s"
  check "the most recently completed challenge is the scene" '.UserData.MostRecentlyCompletedChallenge == "EP2_Negotiation1"' "$s"
  check "the words-spoken analytics event went out with every line right" \
    '[.[] | select(.name == "CorrectWordsSpokenPercentage" and .values.Percentage == 100 and .values.LevelID == "EP2_Negotiation1")] | length == 1' "$(analytics)"
  cmp -s "$data/userData.json" "$src/resources/JsonFiles/userData.json" && fail "userData.json was not rewritten"
  check "userData.json holds the vocabulary and skills" '(.VocabData | length == 6) and (.SkillData | length == 2)' "$(cat "$data/userData.json")"
  [ "$(logged "Challenge completed, CurrentLevelID: EP2_Negotiation1")" -eq 1 ] || fail "the pass routine did not run exactly once"
  local g; g=$(game_data)
  check "the game data manager holds the lines of the chosen branches only, in order" "[.lines[].english] == $1" "$g"
  check "every learner line was counted right word by word" \
    '[.lines[] | select(.type == 0)] | all(.incorrect == [] and (.correct | length) > 0)' "$g"
  check "the other party's lines have no word results" '[.lines[] | select(.type == 1) | (.correct + .incorrect)] | all(length == 0)' "$g"
}

check_failed() {  # check_failed EXPECTED_LINES_JSON
  local s; s=$(state)
  check "nothing recorded" '(.UserData.LevelProgress | length == 0) and (.UserData.VocabData | length == 0) and (.UserData.SkillData | length == 0)' "$s"
  # The first run's local account (embedded backend) may change, a decision
  # taken at a choice ("Decide now") is kept whatever the outcome, and the
  # start sets the target level the app is built for (730, checked below).
  [ "$(jq -cS 'del(.Username, .MeetingStatus, .TargetTOEICLevel)' "$data/userData.json")" = "$(jq -cS 'del(.Username, .MeetingStatus, .TargetTOEICLevel)' "$src/resources/JsonFiles/userData.json")" ] \
    || fail "userData.json changed after a failed negotiation"
  check "userData.json holds the built target level, 730" '.TargetTOEICLevel == 1' "$(cat "$data/userData.json")"
  [ "$(logged "Challenge completed")" -eq 0 ] || fail "a failed negotiation ran the pass routine"
  [ "$(logged "Challenge failed, CurrentLevelID: EP2_Negotiation1")" -eq 1 ] || fail "the fail routine did not run exactly once"
  check "the words-spoken analytics event went out" \
    '[.[] | select(.name == "CorrectWordsSpokenPercentage" and .values.Percentage < 50)] | length == 1' "$(analytics)"
  check "the game data manager keeps the lines played up to the failure" "[.lines[].english] == $1" "$(game_data)"
}

case "$case_name" in
  branch1-pass)
    play "$scripts/branch1-pass.script" --scene EP2_Negotiation1
    check_passed "$(lines_at "$stage1, $(opt 0 0)._optionConversation[], $(opt 0 0)._branchOptions[0]._optionConversation[], $(opt 0 0)._bothBranchConversation[], $stage2, $(opt 1 0)._optionConversation[], $(opt 1 0)._branchOptions[0]._optionConversation[], $(opt 1 0)._bothBranchConversation[]")"
    [ "$(logged "++Mood Decreased")" -eq 0 ] || fail "the mood went down on a good run"
    check "no decision recorded for a later challenge" '.UserData.MeetingStatus == 0' "$(state)"
    ;;
  branch1-fail)
    play "$scripts/branch1-fail.script" --scene EP2_Negotiation1
    check_failed "$(lines_at "$stage1, $(opt 0 0)._optionConversation[]")"
    [ "$(logged "++Mood Decreased")" -eq 3 ] || fail "expected two poor lines and one poor choice"
    ;;
  branch2-pass)
    play "$scripts/branch2-pass.script" --scene EP2_Negotiation1
    check_passed "$(lines_at "$stage1, $(opt 0 1)._optionConversation[], $stage2, $(opt 1 1)._optionConversation[]")"
    check "deciding now is recorded for a later challenge" '.UserData.MeetingStatus == 1' "$(state)"
    ;;
  branch2-fail)
    play "$scripts/branch2-fail.script" --scene EP2_Negotiation1
    check_failed "$(lines_at "$stage1, $(opt 0 1)._optionConversation[], $stage2, $(opt 1 0)._optionConversation[0]")"
    [ "$(logged "++Mood Decreased : 0")" -eq 3 ] || fail "expected three poor lines"
    check "the decision taken at the choice stays" '.UserData.MeetingStatus == 1' "$(state)"
    ;;
  branch3-pass)
    play "$scripts/branch3-pass.script" --scene EP2_Negotiation1
    check_passed "$(lines_at "$stage1, $(opt 0 2)._optionConversation[], $stage2, $(opt 1 1)._optionConversation[]")"
    [ "$(logged "++Mood Decreased")" -eq 1 ] || fail "threatening to cancel should have cost one mood step"
    ;;
  branch3-fail)
    play "$scripts/branch3-fail.script" --scene EP2_Negotiation1
    check_failed "$(lines_at "$stage1, $(opt 0 2)._optionConversation[0]")"
    ;;
  screenshots)
    play "$scripts/screenshots.script" --scene EP2_Negotiation1
    play "$scripts/screenshots-fail.script" --scene EP2_Negotiation1
    for name in negotiation-spoken-line negotiation-choices negotiation-branch-talking negotiation-nested-choices negotiation-passed negotiation-failed; do
      file="$shots/$name.png"
      [ -s "$file" ] || fail "no screenshot $file"
      [ "$(file -b "$file" | cut -d, -f2)" = " 750 x 1334" ] || fail "$file is not 750 x 1334"
    done
    echo "screenshots in $shots"
    ;;
  slider-pass)
    play "$scripts/slider-pass.script" --scene EP2_SliderNegotiation1
    check "challenge 7 is complete at its one level" '[.UserData.LevelProgress[] | select(._key == 7) | ._value] == [1]' "$(state)"
    [ "$(logged "Challenge completed, CurrentLevelID: EP2_SliderNegotiation1")" -eq 1 ] || fail "the pass routine did not run exactly once"
    [ "$(logged "Loading scene Results")" -eq 1 ] || fail "the Results scene was not asked for"
    ;;
  slider-fail)
    play "$scripts/slider-fail.script" --scene EP2_SliderNegotiation1
    check "nothing recorded" '.UserData.LevelProgress | length == 0' "$(state)"
    [ "$(logged "Challenge completed")" -eq 0 ] || fail "a failed negotiation ran the pass routine"
    # Try again loads the challenge afresh.
    awk '/Negotiation failed, mood/ { failed = 1 } failed && /Loading scene EP2_SliderNegotiation1/ { found = 1 } END { exit !found }' "$log" \
      || fail "Try again did not load the challenge again"
    ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac
echo "negotiation $case_name: passed"
