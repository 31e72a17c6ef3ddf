#!/usr/bin/env bash
# Scripted headless playthroughs of the sample conversation challenge through
# the real program, checked from the script driver's answers, the app state
# and the saved user data file.
# usage: challenge_run.sh CASE VELL SOURCE_DIR WORK_DIR [RECORDINGS_DIR]
#   CASE: pass | fail | listen-only | pause-quit | quit-inside | recordings | screenshots
# Screenshots go to $VELL_SCREENSHOTS (default WORK_DIR/screenshots).
set -euo pipefail
case_name=$1; vell=$2; src=$3; work=$4; recordings=${5:-}
scripts="$src/tests/main/challenge/scripts"
shots=${VELL_SCREENSHOTS:-$work/screenshots}
data="$work/$case_name-data"
rm -rf "$data"; mkdir -p "$data" "$work" "$shots"
answers="$work/$case_name-answers.jsonl"; log="$work/$case_name-log.txt"
fail() { echo "FAIL ($case_name): $*"; echo "--- last log lines:"; tail -n 30 "$log"; exit 1; }

# Runs a script through --script - (every step answered); any failed step fails the case.
# A step written with a leading "!" is a click under an overlay: it must fail, naming the cover.
play() {
  local script="$work/$case_name.script"
  sed -e "s#@SHOTS@#$shots#g" -e "s#@RECORDINGS@#$recordings#g" "$1" > "$script"; shift
  local refused; refused=$(grep -v '^\s*\(#.*\)\?$' "$script" | { grep -n '^!' || true; } | cut -d: -f1 | paste -sd, -)
  sed -i 's/^!//' "$script"
  "$vell" --headless --data-dir "$data" "$@" --script - < "$script" > "$answers" 2> "$log" \
    || fail "vell exited with status $?"
  local steps; steps=$(grep -cv '^\s*\(#.*\)\?$' "$script")
  [ "$(wc -l < "$answers")" -eq "$steps" ] || fail "$(wc -l < "$answers") answers for $steps steps"
  local bad; bad=$(jq -s -c --argjson refused "[$refused]" \
    'to_entries[] | (.key + 1) as $n | select(if ($refused | index([$n])) == null then .value.ok != true
      else .value.ok != false or (.value.error | test("is covered by") | not) end) | {step: $n} + .value' "$answers")
  [ -z "$bad" ] || fail "a step failed: $bad"
}
state() { jq -s -c '[.[] | select(has("state"))] | last | .state' "$answers"; }
game_data() { jq -s -c '[.[] | select(.object.name? == "Game Controller")] | last | .object.gameData' "$answers"; }
check() {  # check DESCRIPTION JQ_FILTER INPUT: the filter must yield true
  echo "$3" | jq -e "$2" > /dev/null || fail "$1 (got: $(echo "$3" | cut -c1-600))"
}
logged() { grep -cF -- "$1" "$log" || true; }

# Checks shared by the passing runs: progress of challenge 1 at one of its
# three levels, the conversation's vocabulary and skills added, the user data
# file rewritten with them, and every line kept in the game data manager.
check_passed() {
  local s; s=$(state)
  check "progress of challenge 1 is one level of three" \
    '.UserData.LevelProgress | length == 1 and .[0]._key == 1 and (.[0]._value > 0.333 and .[0]._value < 0.334)' "$s"
  check "the vocabulary was added" \
    '[.UserData.VocabData[]._english] == ["schedule","contract","available","agenda","delivery","budget"]' "$s"
  check "the skills were added" \
    '[.UserData.SkillData[] | [._headerText, ._progressValue]] == [["Scheduling meetings",50],["Polite requests",50]]' "$s"
  local file="$data/userData.json"
  cmp -s "$file" "$src/resources/JsonFiles/userData.json" && fail "userData.json was not rewritten"
  check "userData.json holds the progress, vocabulary and skills" \
    '(.LevelProgress | tostring | test("1")) and (.VocabData | length == 6) and (.SkillData | length == 2)' "$(cat "$file")"
  [ "$(logged "Challenge completed, CurrentLevelID: EP1_Meeting")" -eq 1 ] || fail "the pass routine did not run exactly once"
  check "the most recently completed challenge is the scene" '.UserData.MostRecentlyCompletedChallenge == "EP1_Meeting"' "$s"
  local g; g=$(game_data)
  check "the game data manager holds all ten lines in order" \
    '.lines | length == 10 and ([.[].type] == [1,0,1,0,1,0,1,0,1,0])' "$g"
  check "the Read lines have no word results" '[.lines[] | select(.type == 1) | (.correct + .incorrect)] | all(length == 0)' "$g"
  check "the game data manager holds the conversation's vocabulary and skills" \
    '(.vocabLearned | length == 6) and (.skillsLearned == ["Scheduling meetings","Polite requests"])' "$g"
}

# The word counts of the five Spoken lines, in the app's word numbering.
spoken_counts='[10,7,12,10,9]'

case "$case_name" in
  pass)
    play "$scripts/pass.script" --scene EP1_Meeting
    check_passed
    check "every word of every Spoken line counted right" \
      "[.lines[] | select(.type == 0)] | (map(.correct | length) == $spoken_counts) and all(.incorrect == [])
       and all(.correct == [range(0; .correct | length)])" "$(game_data)"
    [ "$(logged "++Mood Decreased")" -eq 0 ] || fail "the mood went down on a good line"
    check "after each release every word of the line turned green" \
      "map(map(.color)) == ($spoken_counts | map([range(0; .)] | map(\"#008000FF\")))" \
      "$(jq -s -c '[.[] | select(.object.name? == "BubbleText") | .object.words]' "$answers")"
    ;;
  fail)
    play "$scripts/fail.script" --scene EP1_Meeting
    s=$(state)
    check "nothing recorded" '(.UserData.LevelProgress | length == 0) and (.UserData.VocabData | length == 0) and (.UserData.SkillData | length == 0)' "$s"
    # The first run's local account (embedded backend) and the target level that
    # every start sets to 730 (the content download manager) are the changes allowed.
    [ "$(jq -cS 'del(.Username, .TargetTOEICLevel)' "$data/userData.json")" = "$(jq -cS 'del(.Username, .TargetTOEICLevel)' "$src/resources/JsonFiles/userData.json")" ] \
      || fail "userData.json changed after a failed challenge"
    [ "$(logged "++Mood Decreased : 0")" -eq 3 ] || fail "expected three poor lines"
    [ "$(logged "Challenge completed")" -eq 0 ] || fail "a failed challenge ran the pass routine"
    check "the game data manager's challenge data was cleared" '.lines == []' "$(game_data)"
    ;;
  quit-inside)
    config="$work/$case_name-config"; rm -rf "$config"; mkdir -p "$config/vell"
    echo '{"speechEngineMetered": true}' > "$config/vell/settings.json"
    echo '{"NumSpeechRequestsSent": 41}' > "$data/preferences.json"
    XDG_CONFIG_HOME="$config" play "$scripts/quit-inside.script" --scene EP1_Meeting --speech typed
    check "the press counted inside the challenge was written back at the end" \
      '.NumSpeechRequestsSent == 42' "$(cat "$data/preferences.json")"
    [ "$(logged "NumSpeechRequestsSent: 42")" -eq 1 ] || fail "the challenge did not close as the program ended"
    check "its analytics event waits in the outbox for the next start" \
      'any(.name == "NumSpeechRequestsSent" and .values.TotalSpeechRequests == 42)' \
      "$(sqlite3 -batch -noheader "$data/outbox.sqlite" "SELECT body FROM outbox WHERE path = '/v1/analytics'" | jq -s -c '[.[].events[]]')"
    ;;
  listen-only)
    play "$scripts/listen-only.script" --scene EP1_Meeting
    check_passed
    g=$(game_data)
    check "the line said before listen-only mode counts right" '.lines[1].correct | length == 10' "$g"
    check "no word results after listen-only mode" '[.lines[2:][] | (.correct + .incorrect)] | all(length == 0)' "$g"
    # Every line's model audio played once, and nothing was listened to after the choice.
    [ "$(logged "Play dialogue: Audio/Dialogue/EP1_Meeting_Line")" -eq 10 ] || fail "expected each of the ten lines to play once"
    [ "$(logged "StartListening()")" -eq 1 ] || fail "listened again after listen-only mode"
    ;;
  pause-quit)
    play "$scripts/pause-quit.script"
    words=$(jq -s -c '[.[] | select(.object.name? == "BubbleText") | .object.words]' "$answers")
    check "the paused line was not dimmed further while the clock stood still" \
      'length == 2 and .[0] == .[1] and (.[0] | length == 10) and (.[0] | any(.color == "#A0A0A0FF")) and (.[0] | any(.color == "#000000FF"))' "$words"
    [ "$(logged "Loading scene EP1_Meeting")" -eq 1 ] || fail "the menu opened the challenge again after quitting"
    check "quitting cleared the challenge data" '.lines == []' "$(game_data)"
    check "nothing recorded after quitting" '.UserData.LevelProgress | length == 0' "$(state)"
    ;;
  recordings)
    # The learner's lines as recordings (espeak-ng, made by the build), heard by the real recogniser.
    [ -d "$recordings" ] || fail "no recordings folder '$recordings'"
    play "$scripts/recordings.script" --scene EP1_Meeting
    check_passed
    g=$(game_data)
    echo "Recogniser verdicts per Spoken line (right / wrong word indexes):"
    echo "$g" | jq -r '.lines[] | select(.type == 0) | "  \(.english): right \(.correct | sort) wrong \(.incorrect | sort)"'
    echo "$g" | jq -r "[.lines[] | select(.type == 0)] | to_entries | map(\"  line \(.key + 1): \(.value.correct | length) of \($spoken_counts[.key]) right\") | .[]"
    check "every word of every Spoken line has a verdict" \
      "[.lines[] | select(.type == 0)] | map((.correct + .incorrect) | unique | length) == $spoken_counts" "$g"
    poor=$(logged "++Mood Decreased")
    echo "  poor lines: $poor"
    [ "$poor" -le 1 ] || fail "$poor poor lines"
    [ "$(logged "the speech service did not finish its reports")" -eq 0 ] || fail "a line was scored before its last reports"
    ;;
  screenshots)
    play "$scripts/screenshots.script" --scene EP1_Meeting
    for name in preview model-line talking wrong-word; do
      file="$shots/challenge-$name.png"
      [ -s "$file" ] || fail "no screenshot $file"
      [ "$(file -b "$file" | cut -d, -f2)" = " 750 x 1334" ] || fail "$file is not 750 x 1334"
    done
    check "the wrong word is red and the others keep their colour" \
      '.object.words[5].color == "#D32F2FFF" and ([.object.words[] | .color] | map(select(. == "#D32F2FFF")) | length == 1)' \
      "$(jq -s -c '[.[] | select(.object.name? == "BubbleText")] | last' "$answers")"
    echo "screenshots in $shots"
    ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac
echo "challenge $case_name: passed"
