#!/usr/bin/env bash
# Builds the generated part of the built-in content from the authored sources:
#   images:     content/<Episode>/images/*.svg  -> OUT/Images/<Episode-prefix>/<Name>.png
#   UI pictures: content/ui/<Folder>/<Name>.svg   -> OUT/Images/UI/<Folder>/<Name>.png
#   model audio: each dialogue record of resources/Conversations/*.json, once per
#                difficulty level, spoken with espeak-ng and encoded to m4a at 48 kHz
#                -> OUT/Audio/Dialogue/<audioLocation>_<level>.m4a
#   recordings:  each Spoken line said by a "learner" voice, 16 kHz mono WAV
#                -> RECORDINGS/<audioLocation>.wav (for tests of the recogniser)
# usage: build-content.sh SOURCE_DIR OUT RECORDINGS
set -euo pipefail
src=$1; out=$2; recordings=$3
mkdir -p "$out/Images" "$out/Audio/Dialogue" "$recordings"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT

# Speaking rate (words per minute) per difficulty level: slower for beginners.
rates=(135 150 165)

voice_for() {
  case "$1" in
    "Ken") echo "en-us+m3" ;;
    *) echo "en-us+f3" ;;
  esac
}

if [ -d "$src/content/ui" ]; then
  while IFS= read -r svg; do
    rel=${svg#"$src/content/ui/"}
    rel=${rel%.svg}
    mkdir -p "$out/Images/UI/$(dirname "$rel")"
    rsvg-convert "$svg" -o "$out/Images/UI/$rel.png"
  done < <(find "$src/content/ui" -name '*.svg' | sort)
fi

for episode_dir in "$src"/content/*/; do
  [ "$(basename "$episode_dir")" = "ui" ] && continue
  episode=$(basename "$episode_dir")
  prefix=${episode%%_*}
  if [ -d "$episode_dir/images" ]; then
    mkdir -p "$out/Images/$prefix"
    for svg in "$episode_dir"/images/*.svg; do
      name=$(basename "$svg" .svg)
      rsvg-convert "$svg" -o "$out/Images/$prefix/$name.png"
    done
  fi
done

# Every dialogue record of every content asset (conversations, voice mails,
# branching conversations, negotiations) that names an audio location gets its
# model audio once per difficulty level of the asset it belongs to.
for asset in "$src"/resources/Conversations/*.json; do
  [ -f "$asset" ] || continue
  levels=$(jq '[(._blankWordsByDifficultyLevel // []) | length, 1] | max' "$asset")
  while IFS=$'\t' read -r location speaker type text; do
    # Tags such as <u> are for display only.
    text=$(printf '%s' "$text" | sed -e 's/<[^>]*>//g')
    for ((level = 0; level < levels; level++)); do
      rate=${rates[$((level < ${#rates[@]} ? level : ${#rates[@]} - 1))]}
      espeak-ng -v "$(voice_for "$speaker")" -s "$rate" -w "$tmp/line.wav" "$text"
      ffmpeg -nostdin -loglevel error -y -i "$tmp/line.wav" -af "apad=pad_dur=0.25" -ar 48000 -ac 1 \
        -c:a aac -b:a 64k "$out/Audio/Dialogue/${location}_${level}.m4a"
    done
    if [ "$type" = "0" ]; then
      espeak-ng -v en-gb+m1 -s 150 -w "$tmp/learner.wav" "$text"
      sox "$tmp/learner.wav" -r 16000 -c 1 -b 16 "$recordings/$location.wav"
    fi
  done < <(jq -r '.. | objects | select((._audioLocation? // "") != "")
           | [._audioLocation, (._name // ""), ((._type // 1) | tostring), (._english // "")] | @tsv' "$asset")
done
