#!/usr/bin/env bash
# Checks of the built content through the real program and the files it plays.
# usage: content_run.sh CASE VELL SOURCE_DIR WORK_DIR GENERATED_DIR
#   open-every-challenge: each catalogue challenge whose scene is on this
#     branch is opened headless; it must reach its first spoken line (a
#     conversation: the Continue button after the model line) or, for the
#     other kinds, stay up 15 s past Start, without an error or a missing file
#     in the log. Its first screen goes to $VELL_SCREENSHOTS/content-<scene>.png.
#   play-every-conversation: each conversation challenge on this branch is
#     played to its pass with every Spoken line said right (typed speech);
#     no line may lower the mood. A screenshot of every line goes to
#     $VELL_SCREENSHOTS/lines/, and contact-sheet.png there shows the first
#     line of each challenge and every character in each emotion used.
#   dialogue-audio: every dialogue record of every content asset has its
#     audio at each level; each file decodes, lasts more than 0.5 s, and a
#     lower (slower) level is longer than the next.
set -euo pipefail
case_name=$1; vell=$2; src=$3; work=$4; generated=$5
shots=${VELL_SCREENSHOTS:-$work/screenshots}
mkdir -p "$work" "$shots"
failures=0
problem() { echo "FAIL: $*"; failures=$((failures + 1)); }

open_challenge() {  # open_challenge ID SCENE
  local id=$1 scene=$2 data="$work/open-$2" script="$work/open-$2.script"
  local answers="$work/open-$2-answers.jsonl" log="$work/open-$2-log.txt"
  rm -rf "$data"; mkdir -p "$data"
  {
    echo '{"frames": 2}'
    echo '{"until": {"text": "Start"}, "timeout": 10}'
    echo "{\"screenshot\": \"$shots/content-$scene.png\"}"
    echo '{"click": "Start"}'
    if grep -q '"ConversationStructure"' "$src/resources/Scenes/$scene.json"; then
      echo '{"until": {"active": "ContinueButton"}, "timeout": 60}'
    else
      echo '{"wait": 15}'
    fi
  } > "$script"
  if ! "$vell" --headless --data-dir "$data" --scene "$scene" --script - < "$script" > "$answers" 2> "$log"; then
    problem "$scene: vell exited with status $?"; return
  fi
  local bad; bad=$(jq -c 'select(.ok != true)' "$answers")
  [ -z "$bad" ] || { problem "$scene: a step failed: $bad"; return; }
  local errors; errors=$(grep -E '^\[ERROR\]|could not find|not found|missing' "$log" | grep -v 'BGM1' || true)
  [ -z "$errors" ] || { problem "$scene: the log reports: $errors"; return; }
  [ "$(grep -c "Play dialogue: Audio/Dialogue/" "$log" || true)" -ge 1 ] || { problem "$scene: no dialogue audio played"; return; }
  echo "opened $id $scene"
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

duration() { ffprobe -v error -show_entries format=duration -of csv=p=0 "$1"; }

case "$case_name" in
  open-every-challenge)
    opened=0
    while IFS=$'\t' read -r id scene; do
      if [ ! -f "$src/resources/Scenes/$scene.json" ]; then
        echo "SKIP $id $scene: its scene is not on this branch yet"
        continue
      fi
      open_challenge "$id" "$scene"
      opened=$((opened + 1))
    done < <(jq -r '.Data[] | [._id, ._sceneName] | @tsv' "$src/resources/JsonFiles/challengeDetails.json")
    echo "SKIP the downloadable episode: none is built yet"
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
    echo "$files dialogue audio files checked; the shortest lasts $shortest s"
    [ "$files" -gt 0 ] || problem "no dialogue audio found"
    ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac
[ "$failures" -eq 0 ] || { echo "$failures problems"; exit 1; }
echo "content $case_name: passed"
