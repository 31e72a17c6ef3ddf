#!/usr/bin/env bash
# Checks of the built content through the real program and the files it plays.
# usage: content_run.sh CASE VELL SOURCE_DIR WORK_DIR GENERATED_DIR [VELL_SERVER CONTENT_HOST]
#   open-every-challenge: each catalogue challenge is opened headless, and
#     each challenge of the downloadable episode (CONTENT_HOST, served by
#     VELL_SERVER and installed through "Update content") from the menu; it
#     must reach its first spoken line or question, by its kind: a
#     conversation, and a vocabulary conversation (opened as a TOEIC 500
#     learner), its Continue button after the model line; a branching
#     negotiation "TalkButton" or "ChoiceButton1" active; a slider negotiation
#     "ResponseButton1"; a voice mail and a vocabulary test "QuestionText"
#     with "AnswerButton1"; without an error or a missing file in the log, and
#     with dialogue audio played. Its first screen goes to
#     $VELL_SCREENSHOTS/content-<scene>.png.
#   play-every-conversation: each conversation challenge on this branch is
#     played to its pass with every Spoken line said right (typed speech);
#     no line may lower the mood. A screenshot of every line goes to
#     $VELL_SCREENSHOTS/lines/, and contact-sheet.png there shows the first
#     line of each challenge and every character in each emotion used.
#   dialogue-audio: every dialogue record of every content asset (and every
#     line of the downloadable episode in CONTENT_HOST) has its
#     audio at each level; each file decodes, lasts more than 0.5 s, and a
#     lower (slower) level is longer than the next.
set -euo pipefail
case_name=$1; vell=$2; src=$3; work=$4; generated=$5; server=${6:-}; content_host=${7:-}
shots=${VELL_SCREENSHOTS:-$work/screenshots}
mkdir -p "$work" "$shots"
failures=0
problem() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The kind of challenge a scene file holds, by its controller.
scene_kind() {  # scene_kind SCENE_FILE
  if grep -q '"VocabConversationStructure"' "$1"; then echo vocabulary-conversation
  elif grep -q '"ConversationStructure"' "$1"; then echo conversation
  elif grep -q '"VoiceMailStructure"' "$1"; then echo voice-mail
  elif grep -q '"VocabTestStructure"' "$1"; then echo vocabulary-test
  elif grep -q '"NegotiationStructure"' "$1"; then echo negotiation
  elif grep -q '"NegotiationChallenge"' "$1"; then echo slider-negotiation
  else echo unknown
  fi
}

# The steps from a challenge's first screen to its first spoken line or
# question, for a challenge of KIND; the first screen goes to SHOT.
open_steps() {  # open_steps KIND SHOT
  if [ "$1" = slider-negotiation ]; then
    # No Start: the opening phrase is up, and its continue shows the responses.
    echo '{"until": {"active": "ContinueButton"}, "timeout": 10}'
    echo "{\"screenshot\": \"$2\"}"
    echo '{"click": "Continue"}'
    echo '{"until": {"active": "ResponseButton1"}, "timeout": 60}'
    return
  fi
  echo '{"until": {"text": "Start"}, "timeout": 10}'
  echo "{\"screenshot\": \"$2\"}"
  echo '{"click": "Start"}'
  case $1 in
    conversation) echo '{"until": {"active": "ContinueButton"}, "timeout": 60}' ;;
    # A branching negotiation opens on a Spoken line or on a turning point
    # (the script has no "either"; open_challenge tries the one, then the other).
    negotiation-talk) echo '{"until": {"active": "TalkButton"}, "timeout": 60}' ;;
    negotiation-choice) echo '{"until": {"active": "ChoiceButton1"}, "timeout": 60}' ;;
    voice-mail|vocabulary-test)
      [ "$1" = voice-mail ] && begin="Play message" || begin="Begin test"
      echo '{"frames": 2}'  # the controller starts on its first active frame
      echo '{"until": {"active": "StartScreen"}, "timeout": 10}'
      echo "{\"click\": \"$begin\"}"
      echo '{"until": {"active": "AnswerButton1"}, "timeout": 60}'
      echo '{"expect": {"active": "QuestionText"}}' ;;
    # Its first line plays like a conversation's; the questions come with the
    # lines that hold blank words.
    vocabulary-conversation) echo '{"until": {"active": "ContinueButton"}, "timeout": 60}' ;;
    *) return 1 ;;
  esac
}

# Whether a challenge of KIND plays dialogue audio on its way to its first line.
plays_dialogue() {  # plays_dialogue KIND
  case $1 in slider-negotiation|vocabulary-test) return 1 ;; *) return 0 ;; esac
}

# check_run NAME ANSWERS LOG DIALOGUE: every step passed, the log holds no
# error or missing file, and dialogue audio under DIALOGUE was played.
check_run() {
  local name=$1 answers=$2 log=$3 dialogue=$4
  local bad; bad=$(jq -c 'select(.ok != true)' "$answers")
  [ -z "$bad" ] || { problem "$name: a step failed: $bad"; return 1; }
  local errors; errors=$(grep -E '^\[ERROR\]|could not find|not found|missing|File does not exist' "$log" | grep -v 'BGM1' || true)
  [ -z "$errors" ] || { problem "$name: the log reports: $errors"; return 1; }
  [ -z "$dialogue" ] || [ "$(grep -c "Play dialogue: $dialogue" "$log" || true)" -ge 1 ] \
    || { problem "$name: no dialogue audio played"; return 1; }
}

open_challenge() {  # open_challenge ID SCENE KIND
  if [ "$3" = negotiation ]; then
    open_challenge "$1" "$2" negotiation-talk quiet && return
    open_challenge "$1" "$2" negotiation-choice; return
  fi
  local id=$1 scene=$2 kind=$3 quiet=${4:-} data="$work/open-$2" script="$work/open-$2.script"
  local answers="$work/open-$2-answers.jsonl" log="$work/open-$2-log.txt"
  rm -rf "$data" "$data-config"; mkdir -p "$data" "$data-config/vell"
  seed_user_data "$data"
  # A vocabulary conversation opens on its first question for a TOEIC 500
  # learner: an app built for 500 (the setting builtTargetLevel).
  [ "$kind" != vocabulary-conversation ] || echo '{"builtTargetLevel": 500}' > "$data-config/vell/settings.json"
  {
    echo '{"frames": 2}'
    open_steps "$kind" "$shots/content-$scene.png"
    [ "$kind" != vocabulary-conversation ] || echo '{"expect": {"state": "UserData.TargetTOEICLevel", "equals": 0}}'
  } > "$script"
  if ! XDG_CONFIG_HOME="$data-config" "$vell" --headless --data-dir "$data" --scene "$scene" --script - < "$script" > "$answers" 2> "$log"; then
    [ -n "$quiet" ] || problem "$scene: vell exited with status $?"; return 1
  fi
  if [ -n "$quiet" ]; then jq -e -s 'all(.ok == true)' "$answers" > /dev/null || return 1; fi
  local dialogue=""; ! plays_dialogue "$kind" || dialogue="Audio/Dialogue/"
  check_run "$scene" "$answers" "$log" "$dialogue" || return 1
  echo "opened $id $scene ($kind)"
}

# A learner who has seen the tutorial (and aims at TOEIC 500, the default).
seed_user_data() {  # seed_user_data DATA_DIR
  sed 's/"HasViewedTutorial":false/"HasViewedTutorial":true/' "$src/resources/JsonFiles/userData.json" > "$1/userData.json"
  grep -q '"HasViewedTutorial":true' "$1/userData.json" || problem "could not seed $1/userData.json"
}

# Writes the script that plays SCENE's conversation asset ASSET to its pass.
playthrough_script() {  # playthrough_script SCENE ASSET
  echo '{"frames": 2}'
  echo '{"until": {"text": "Start"}, "timeout": 10}'
  echo '{"click": "Start"}'
  local n=0
  while IFS=$'\t' read -r type location text; do
    n=$((n + 1))
    if [ "$type" = 1 ]; then
      echo "{\"until\": {\"log\": \"Play dialogue: Audio/Dialogue/${location}_0\"}, \"timeout\": 40}"
      echo '{"wait": 1.2}'
      echo "{\"screenshot\": \"$shots/lines/$1-$(printf %02d $n).png\"}"
    else
      local said; said=$(printf '%s' "$text" | sed -e 's/<[^>]*>//g' -e "s/[^A-Za-z0-9' ]//g")
      echo '{"until": {"active": "ContinueButton"}, "timeout": 40}'
      echo '{"click": "Continue"}'
      echo '{"press": "TalkButton"}'
      echo '{"wait": 0.4}'
      echo "{\"say\": \"$said\"}"
      echo '{"wait": 0.3}'
      echo "{\"screenshot\": \"$shots/lines/$1-$(printf %02d $n).png\"}"
      echo '{"release": "TalkButton"}'
      echo '{"until": {"active": "NextButton"}, "timeout": 5}'
      echo '{"click": "Next"}'
    fi
  done < <(jq -r '._dialouges[] | [(._type | tostring), ._audioLocation, ._english] | @tsv' "$2")
  echo '{"until": {"log": "Challenge completed"}, "timeout": 40}'
}

# contact-sheet.png: the first line of each challenge, then one line of each
# (character picture) the conversations show, four to a row at half size.
contact_sheet() {
  local sheet="$shots/lines/contact-sheet.svg" pictures=() seen=" "
  for shot in "$shots"/lines/*-01.png; do pictures+=("$shot"); done
  while IFS=$'\t' read -r scene line picture; do
    case "$seen" in *" $picture "*) continue ;; esac
    seen="$seen$picture "
    pictures+=("$shots/lines/$scene-$line.png")
  done < "$work/pictures.tsv"
  local columns=4 width=375 height=667 i=0
  local rows=$(( (${#pictures[@]} + columns - 1) / columns ))
  {
    echo "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"$((columns * width))\" height=\"$((rows * height))\">"
    for picture in "${pictures[@]}"; do
      echo "<image x=\"$(( (i % columns) * width ))\" y=\"$(( (i / columns) * height ))\" width=\"$width\" height=\"$height\" href=\"file://$picture\"/>"
      i=$((i + 1))
    done
    echo "</svg>"
  } > "$sheet"
  rsvg-convert "$sheet" -o "$shots/contact-sheet.png"
  echo "contact sheet of ${#pictures[@]} screenshots: $shots/contact-sheet.png"
}

# The downloadable episode the build wrote (content-host/, beside the
# generated resources): served by vell-server serve --content, installed
# through the settings' "Update content", then each of its challenges opened
# from the menu as a learner reaches it, to its first spoken line or question.
open_downloadable_episode() {
  local host=$content_host
  [ -f "$host/assetbundles.json" ] || { problem "no downloadable episode at $host"; return; }
  [ -x "$server" ] || { problem "no vell-server at $server"; return; }
  local run="$work/open-downloads" data="$work/open-downloads/data"
  rm -rf "$run"; mkdir -p "$data"
  seed_user_data "$data"
  export XDG_CONFIG_HOME="$run/config" XDG_CACHE_HOME="$run/cache"
  : > "$run/server.log"
  "$server" serve --db "$run/server.sqlite" --listen 127.0.0.1:0 --content "$host" >> "$run/server.log" 2>&1 &
  server_pid=$!
  trap '[ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null || true' EXIT
  local port="" rounds=0
  while [ -z "$port" ]; do
    port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$run/server.log" | tail -n 1)
    rounds=$((rounds + 1))
    [ $rounds -le 200 ] || { problem "vell-server did not say where it listens"; return; }
    kill -0 "$server_pid" 2>/dev/null || { problem "vell-server ended early: $(tail -n 5 "$run/server.log")"; return; }
    [ -n "$port" ] || sleep 0.05
  done
  local listing="http://127.0.0.1:$port/content/assetbundles.json"
  {
    echo '{"until": {"text": "Play"}, "timeout": 10}'
    echo '{"wait": 1.0}'
    echo '{"click": "Settings"}'
    echo '{"wait": 1.0}'
    echo '{"click": "Update content"}'
    echo '{"until": {"text": "Complete!"}, "timeout": 60}'
    echo '{"click": "OK"}'
    echo '{"until": {"text": "Play"}, "timeout": 10}'
  } > "$run/update.script"
  if ! "$vell" --headless --data-dir "$data" --content-url "$listing" --script - < "$run/update.script" \
      > "$run/update-answers.jsonl" 2> "$run/update-log.txt"; then
    problem "the downloadable episode: the update exited with status $?"; return
  fi
  local downloaded=0
  while IFS=$'\t' read -r id scene episode name package; do
    downloaded=$((downloaded + 1))
    local sceneFile="$run/$scene.scene.json"
    unzip -p "$host/$package" "Scenes/$scene.json" > "$sceneFile" || { problem "$scene: no scene in $package"; continue; }
    local kind; kind=$(scene_kind "$sceneFile")
    [ "$kind" != unknown ] || { problem "$id $scene: no challenge controller of a known kind"; continue; }
    [ "$kind" != negotiation ] || kind=negotiation-talk
    local script="$run/open-$scene.script" answers="$run/open-$scene-answers.jsonl" log="$run/open-$scene-log.txt"
    {
      echo '{"until": {"text": "Play"}, "timeout": 10}'
      echo '{"wait": 1.0}'
      echo '{"click": "Play"}'
      echo "{\"until\": {\"text\": \"$episode\"}, \"timeout\": 5}"
      echo '{"wait": 1.0}'
      echo "{\"click\": \"$episode\"}"
      echo "{\"until\": {\"text\": \"$name\"}, \"timeout\": 5}"
      echo '{"wait": 1.0}'
      echo "{\"click\": \"$name\"}"
      echo "{\"until\": {\"scene\": \"$scene\"}, \"timeout\": 10}"
      echo '{"wait": 1.2}'
      open_steps "$kind" "$shots/content-$scene.png"
    } > "$script"
    if ! "$vell" --headless --data-dir "$data" --content-url "$listing" --script - < "$script" > "$answers" 2> "$log"; then
      problem "$scene: vell exited with status $?"; continue
    fi
    local dialogue=""; ! plays_dialogue "$kind" || dialogue="Audio/DLC/$scene/Dialogue/"
    check_run "$scene" "$answers" "$log" "$dialogue" || continue
    echo "opened $id $scene ($kind, downloaded)"
  done < <(jq -r '.Data[] | [._challengeId, ._sceneName, ._episodeName, ._challengeName, ._downloadURL] | @tsv' "$host/assetbundles.json")
  [ "$downloaded" -gt 0 ] || problem "the downloadable episode lists no challenge"
  kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; server_pid=""
}

duration() { ffprobe -v error -show_entries format=duration -of csv=p=0 "$1"; }

case "$case_name" in
  open-every-challenge)
    opened=0
    while IFS=$'\t' read -r id scene; do
      if [ ! -f "$src/resources/Scenes/$scene.json" ]; then
        problem "$id $scene: the catalogue names a scene that is not in resources/Scenes"
        continue
      fi
      kind=$(scene_kind "$src/resources/Scenes/$scene.json")
      [ "$kind" != unknown ] || { problem "$id $scene: no challenge controller of a known kind"; continue; }
      open_challenge "$id" "$scene" "$kind" || true
      opened=$((opened + 1))
    done < <(jq -r '.Data[] | [._id, ._sceneName] | @tsv' "$src/resources/JsonFiles/challengeDetails.json")
    open_downloadable_episode
    [ "$opened" -gt 0 ] || problem "no challenge could be opened"
    ;;
  play-every-conversation)
    rm -rf "$shots/lines"; mkdir -p "$shots/lines"; : > "$work/pictures.tsv"
    while IFS=$'\t' read -r id scene; do
      [ -f "$src/resources/Scenes/$scene.json" ] || { echo "SKIP $id $scene: its scene is not on this branch yet"; continue; }
      grep -q '"ConversationStructure"' "$src/resources/Scenes/$scene.json" || { echo "SKIP $id $scene: not a conversation"; continue; }
      asset="$src/resources/$(jq -r '[.. | strings | select(startswith("Conversations/"))][0]' "$src/resources/Scenes/$scene.json").json"
      data="$work/play-$scene"; rm -rf "$data"; mkdir -p "$data"
      playthrough_script "$scene" "$asset" > "$work/play-$scene.script"
      log="$work/play-$scene-log.txt"; answers="$work/play-$scene-answers.jsonl"
      if ! "$vell" --headless --data-dir "$data" --scene "$scene" --script - < "$work/play-$scene.script" > "$answers" 2> "$log"; then
        problem "$scene: vell exited with status $?"; continue
      fi
      bad=$(jq -c 'select(.ok != true)' "$answers" | head -3)
      [ -z "$bad" ] || { problem "$scene: a step failed: $bad"; continue; }
      [ "$(grep -c "Challenge completed, CurrentLevelID: $scene" "$log" || true)" -eq 1 ] || problem "$scene: did not pass once"
      [ "$(grep -c "++Mood Decreased" "$log" || true)" -eq 0 ] || problem "$scene: a line said right lowered the mood"
      jq -r --arg scene "$scene" '._dialouges | to_entries[] | select(.value._characterAssets != "")
        | [$scene, ((.key + 1) | tostring | if length < 2 then "0" + . else . end), .value._characterAssets] | @tsv' "$asset" >> "$work/pictures.tsv"
      echo "played $id $scene"
    done < <(jq -r '.Data[] | [._id, ._sceneName] | @tsv' "$src/resources/JsonFiles/challengeDetails.json")
    contact_sheet
    ;;
  dialogue-audio)
    files=0; shortest=999
    for asset in "$src"/resources/Conversations/*.json; do
      levels=$(jq '[(._blankWordsByDifficultyLevel // []) | length, 1] | max' "$asset")
      while IFS= read -r location; do
        previous=""
        for ((level = 0; level < levels; level++)); do
          file="$generated/Audio/Dialogue/${location}_${level}.m4a"
          [ -s "$file" ] || { problem "$(basename "$asset"): no audio $file"; continue; }
          decode_errors=$(ffmpeg -nostdin -v error -i "$file" -f null - 2>&1 || echo "ffmpeg failed")
          [ -z "$decode_errors" ] || problem "$file does not decode: $decode_errors"
          seconds=$(duration "$file")
          awk -v s="$seconds" 'BEGIN { exit !(s > 0.5) }' || problem "$file lasts only $seconds s"
          if [ -n "$previous" ]; then
            awk -v slow="$previous" -v fast="$seconds" 'BEGIN { exit !(slow > fast) }' \
              || problem "${location}: level $((level - 1)) ($previous s) is not longer than level $level ($seconds s)"
          fi
          previous=$seconds
          shortest=$(awk -v a="$shortest" -v b="$seconds" 'BEGIN { print (b < a ? b : a) }')
          files=$((files + 1))
        done
      done < <(jq -r '.. | objects | select((._audioLocation? // "") != "") | ._audioLocation' "$asset")
    done
    # The downloadable episode's audio, as the host serves it: SCENE/SCENE_LINE_LEVEL.m4a.
    downloaded=0
    if [ -n "$content_host" ]; then
      while IFS= read -r line; do
        previous=""
        for file in "$line"_*.m4a; do  # levels 0, 1, ... in order
          decode_errors=$(ffmpeg -nostdin -v error -i "$file" -f null - 2>&1 || echo "ffmpeg failed")
          [ -z "$decode_errors" ] || problem "$file does not decode: $decode_errors"
          seconds=$(duration "$file")
          awk -v s="$seconds" 'BEGIN { exit !(s > 0.5) }' || problem "$file lasts only $seconds s"
          if [ -n "$previous" ]; then
            awk -v slow="$previous" -v fast="$seconds" 'BEGIN { exit !(slow > fast) }' \
              || problem "$file is not shorter than the slower level before it ($previous s)"
          fi
          previous=$seconds
          downloaded=$((downloaded + 1))
        done
      done < <(find "$content_host" -mindepth 2 -maxdepth 2 -name '*_*_*.m4a' | sed 's/_[0-9]*\.m4a$//' | sort -u)
      [ "$downloaded" -gt 0 ] || problem "no audio in the downloadable episode's host folder $content_host"
    fi
    echo "$files dialogue audio files checked, and $downloaded of the downloadable episode; the shortest lasts $shortest s"
    [ "$files" -gt 0 ] || problem "no dialogue audio found"
    ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac
[ "$failures" -eq 0 ] || { echo "$failures problems"; exit 1; }
echo "content $case_name: passed"
