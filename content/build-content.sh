#!/usr/bin/env bash
# Builds the generated part of the built-in content from the authored sources:
#   images:      content/<Episode>/images/*.svg  -> OUT/Images/<Episode-prefix>/<Name>.png
#   UI pictures: content/ui/<Folder>/<Name>.svg  -> OUT/Images/UI/<Folder>/<Name>.png
#   model audio: each dialogue record of resources/Conversations/*.json, once per
#                difficulty level, in its character's voice (content/voices.tsv),
#                the lower levels slower at the same pitch, encoded to m4a at 48 kHz
#                -> OUT/Audio/Dialogue/<audioLocation>_<level>.m4a
#                An authored recording content/<Episode>/recordings/<audioLocation>.wav
#                takes the synthetic voice's place (stretched the same way).
#   recordings:  each Spoken line said by a "learner" voice, 16 kHz mono WAV
#                -> RECORDINGS/<audioLocation>.wav (for tests of the recogniser)
# Lines are made in parallel and cached in CACHE by a hash of (voice, tempo,
# source, text), so a rebuild makes only the lines whose inputs changed.
# usage: build-content.sh SOURCE_DIR OUT RECORDINGS [CACHE]
#        build-content.sh --line VOICE TEMPO SOURCE TEXT OUTPUT   (one line; used by the above)
set -euo pipefail

# Tempo per difficulty level (1 = as synthesised): the beginners' level is slowest.
tempos=(0.8 0.9 1.0)

# Synthesises TEXT with VOICE (or reads SOURCE, a recording, when not "-"),
# stretches it to TEMPO and writes OUTPUT (m4a, 48 kHz mono) atomically.
make_line() {
  local voice=$1 tempo=$2 source=$3 text=$4 output=$5
  local work; work=$(mktemp -d); trap 'rm -rf "$work"' RETURN
  if [ "$source" != "-" ]; then
    sox "$source" -c 1 "$work/raw.wav"
  else
    case "$voice" in
      festival:*)
        printf '%s\n' "$text" > "$work/line.txt"
        text2wave -eval "(voice_${voice#festival:})" -o "$work/raw.wav" "$work/line.txt" ;;
      espeak:*)
        espeak-ng -v "${voice#espeak:}" -s 160 -w "$work/raw.wav" "$text" ;;
      *) echo "unknown voice '$voice'" >&2; return 1 ;;
    esac
  fi
  # Pitch-preserving stretch, silence trimmed to a short lead-in and tail, peak level evened.
  sox -V1 "$work/raw.wav" -r 48000 "$work/line.wav" silence 1 0.02 0.5% reverse silence 1 0.02 0.5% reverse \
    tempo -s "$tempo" norm -3 pad 0.1 0.3
  ffmpeg -nostdin -loglevel error -y -i "$work/line.wav" -ar 48000 -ac 1 -c:a aac -b:a 64k -f ipod "$work/line.m4a"
  mv "$work/line.m4a" "$output"
}

if [ "${1:-}" = "--line" ]; then
  shift; make_line "$@"; exit
fi

src=$1; out=$2; recordings=$3; cache=${4:-$out/../content-cache}
mkdir -p "$out/Images" "$out/Audio/Dialogue" "$recordings" "$cache"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
jobs=$(nproc)

declare -A voices
while IFS=$'\t' read -r name voice; do
  [ -z "$name" ] || [ "${name:0:1}" = "#" ] || voices[$name]=$voice
done < "$src/content/voices.tsv"
default_voice=${voices["*"]:-espeak:en-us+f3}
maker=$(declare -f make_line | sha1sum | cut -c1-40)

# Pictures: one rsvg-convert per file, in parallel.
{
  if [ -d "$src/content/ui" ]; then
    find "$src/content/ui" -name '*.svg' | sort | while IFS= read -r svg; do
      rel=${svg#"$src/content/ui/"}; rel=${rel%.svg}
      printf '%s\0%s\0' "$svg" "$out/Images/UI/$rel.png"
    done
  fi
  for episode_dir in "$src"/content/*/; do
    episode=$(basename "$episode_dir")
    [ "$episode" = "ui" ] && continue
    prefix=${episode%%_*}
    for svg in "$episode_dir"/images/*.svg; do
      [ -f "$svg" ] || continue
      printf '%s\0%s\0' "$svg" "$out/Images/$prefix/$(basename "$svg" .svg).png"
    done
  done
} > "$tmp/pictures"
xargs -0 -r -n 2 -P "$jobs" sh -c 'mkdir -p "$(dirname "$2")" && rsvg-convert "$1" -o "$2"' picture < "$tmp/pictures"

# Every dialogue record of every content asset (conversations, voice mails,
# branching conversations, negotiations) that names an audio location gets its
# model audio once per difficulty level of the asset it belongs to.
: > "$tmp/lines"; : > "$tmp/copies"
for asset in "$src"/resources/Conversations/*.json; do
  [ -f "$asset" ] || continue
  levels=$(jq '[(._blankWordsByDifficultyLevel // []) | length, 1] | max' "$asset")
  while IFS=$'\t' read -r location speaker type text; do
    # Tags such as <u> are for display only.
    text=$(printf '%s' "$text" | sed -e 's/<[^>]*>//g')
    voice=${voices[$speaker]:-$default_voice}
    source=-
    for recording in "$src"/content/*/recordings/"$location".wav; do
      [ -f "$recording" ] && source=$recording
    done
    for ((level = 0; level < levels; level++)); do
      tempo=${tempos[$((level < ${#tempos[@]} ? level : ${#tempos[@]} - 1))]}
      key=$(printf '%s\n' "$voice" "$tempo" "$text" "$([ "$source" = - ] && echo - || sha1sum < "$source")" \
            "$maker" | sha1sum | cut -c1-40)
      if [ ! -s "$cache/$key.m4a" ]; then
        printf '%s\0%s\0%s\0%s\0%s\0' "$voice" "$tempo" "$source" "$text" "$cache/$key.m4a" >> "$tmp/lines"
      fi
      printf '%s\t%s\n' "$cache/$key.m4a" "$out/Audio/Dialogue/${location}_${level}.m4a" >> "$tmp/copies"
    done
    if [ "$type" = "0" ]; then
      printf '%s\t%s\n' "$text" "$recordings/$location.wav" >> "$tmp/learner"
    fi
  done < <(jq -r '.. | objects | select((._audioLocation? // "") != "")
           | [._audioLocation, (._name // ""), ((._type // 1) | tostring), (._english // "")] | @tsv' "$asset")
done
# Dedupe: two records with the same inputs are made once.
tr '\0' '\n' < "$tmp/lines" | paste -d '\t' - - - - - | sort -u -t$'\t' -k5,5 | tr '\t\n' '\0\0' > "$tmp/lines.unique"
xargs -0 -r -n 5 -P "$jobs" "$0" --line < "$tmp/lines.unique"
while IFS=$'\t' read -r from to; do cp "$from" "$to"; done < "$tmp/copies"

# Learner recordings (the recogniser's tests rely on exactly this voice and rate).
if [ -f "$tmp/learner" ]; then
  while IFS=$'\t' read -r text wav; do
    espeak-ng -v en-gb+m1 -s 150 -w "$tmp/learner.wav" "$text"
    sox "$tmp/learner.wav" -r 16000 -c 1 -b 16 "$wav"
  done < "$tmp/learner"
fi
