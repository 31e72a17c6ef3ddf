#!/usr/bin/env bash
# Makes the app's sound effects and the dialogue clips used by tests and benchmarks.
#
#   make-audio.sh sfx OUTDIR            AudioFX_ID{1..7,12,13}.m4a (synthesised with sox)
#   make-audio.sh dialogue OUTDIR [N]   TestLine01.m4a .. TestLineNN.m4a (espeak-ng; N <= 40, default 40)
#   make-audio.sh check DIR             prints duration and peak level of every .m4a in DIR (decoded
#                                     by ffmpeg, so padding past the end shows)
#
# Every clip is AAC in an m4a container at 48 kHz, mono. Files are written to a
# temporary name first and renamed, so an interrupted run leaves no half file.
set -euo pipefail

die() { echo "make-audio: $*" >&2; exit 1; }
for tool in sox ffmpeg; do command -v "$tool" >/dev/null || die "$tool not found (run scripts/install-deps.sh)"; done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# encode WAV OUT: AAC m4a at 48 kHz, index at the front of the file.
encode() {
  local wav=$1 out=$2
  ffmpeg -nostdin -hide_banner -loglevel error -y -i "$wav" -ar 48000 -ac 1 \
    -c:a aac -b:a 96k -movflags +faststart "$out.tmp.m4a"
  mv -f "$out.tmp.m4a" "$out"
}

# effect NAME VOICES "SYNTH-EFFECTS" "SHAPING-EFFECTS": synthesises VOICES
# channels (one note each), mixes them down to one, shapes the result and
# normalises it to -9 dBFS (AAC overshoots the peaks of plucked notes a little).
effect() {
  local name=$1 voices=$2 synth=$3 shaping=$4
  # shellcheck disable=SC2086  # the effect lists are meant to split into words
  sox -n -r 48000 -c "$voices" "$work/$name.raw.wav" $synth
  sox "$work/$name.raw.wav" -b 16 -c 1 "$work/$name.wav" remix - $shaping gain -n -9
  encode "$work/$name.wav" "$outdir/$name.m4a"
}

make_sfx() {
  # Text button tap: a short, soft high pluck.
  effect AudioFX_ID1 1 "synth 0.12 pluck A6" "fade q 0.002 0.12 0.1"
  # Result screen: two-note rising chime.
  effect AudioFX_ID2 2 "synth 0.6 pluck C6 pluck G6 delay 0 0.09" "fade q 0.002 0.6 0.35"
  # Vocabulary review: three quick sparkling notes.
  effect AudioFX_ID3 3 "synth 0.5 pluck E6 pluck G6 pluck B6 delay 0 0.05 0.1" "fade q 0.002 0.5 0.3"
  # Challenge failed: a gentle falling minor third, low and soft.
  effect AudioFX_ID4 2 "synth 0.9 pluck G4 pluck E4 delay 0 0.22" "lowpass 3000 fade q 0.003 0.9 0.5"
  # Mood up: a quick rising major arpeggio.
  effect AudioFX_ID5 3 "synth 0.45 pluck C5 pluck E5 pluck G5 delay 0 0.06 0.12" "fade q 0.002 0.45 0.25"
  # Mood down: two falling notes.
  effect AudioFX_ID6 2 "synth 0.45 pluck A4 pluck F4 delay 0 0.1" "fade q 0.002 0.45 0.25"
  # Talk button pressed: a soft round blip.
  effect AudioFX_ID7 1 "synth 0.09 sine 880" "fade h 0.01 0.09 0.06"
  # Character slides in or out: a short airy whoosh.
  effect AudioFX_ID12 1 "synth 0.4 pinknoise" "lowpass 1800 highpass 200 fade h 0.15 0.4 0.22"
  # Episode unlocked: a bright four-note fanfare with a little room.
  effect AudioFX_ID13 4 "synth 1.2 pluck C5 pluck E5 pluck G5 pluck C6 delay 0 0.1 0.2 0.3" \
    "reverb 30 fade q 0.002 1.2 0.5"
}

lines=(
  "Good morning. Thank you for coming in today."
  "Could you tell me a little about your experience?"
  "I have worked in sales for five years."
  "That sounds great. Why do you want to join us?"
  "I would like to work with international clients."
  "When would you be able to start?"
  "I could start at the beginning of next month."
  "Let me check the schedule for the meeting."
  "The conference room is on the third floor."
  "Please send me the report by Friday."
  "I am afraid the shipment has been delayed."
  "We apologise for the inconvenience."
  "Could we move the meeting to Thursday afternoon?"
  "Thursday at two o'clock works for me."
  "I will forward the invoice to the accounting team."
  "How many people will attend the training session?"
  "About twenty employees have signed up so far."
  "Our sales increased by ten percent this quarter."
  "The new product will launch in the spring."
  "Would you like me to book a table for lunch?"
  "Yes, please. Somewhere close to the office."
  "I left a message with your assistant yesterday."
  "Sorry, I did not receive it."
  "Can you give me a discount if we order more?"
  "We can offer five percent for orders over one hundred units."
  "That is a reasonable offer. Let me talk to my manager."
  "The printer on this floor is out of order."
  "I will call the maintenance department right away."
  "Please fill out this form and sign at the bottom."
  "Your flight leaves at seven in the morning."
  "I would like to confirm my hotel reservation."
  "The budget for the project has been approved."
  "We need to hire two more engineers."
  "Could you introduce yourself to the team?"
  "It is a pleasure to work with all of you."
  "The deadline has been extended by one week."
  "I will prepare the slides for the presentation."
  "Do you have any questions about the contract?"
  "Thank you for your time. I look forward to hearing from you."
  "Have a nice weekend."
)

make_dialogue() {
  command -v espeak-ng >/dev/null || die "espeak-ng not found (run scripts/install-deps.sh)"
  local count=${1:-40} i name
  [ "$count" -ge 1 ] && [ "$count" -le ${#lines[@]} ] || die "line count must be 1..${#lines[@]}"
  for ((i = 1; i <= count; i++)); do
    name=$(printf 'TestLine%02d' "$i")
    espeak-ng -v en-us -s 165 -w "$work/$name.wav" "${lines[i - 1]}"
    encode "$work/$name.wav" "$outdir/$name.m4a" &
  done
  wait
}

check() {
  local f
  for f in "$1"/*.m4a; do
    ffmpeg -nostdin -hide_banner -loglevel error -y -i "$f" -f wav "$work/check.wav"
    printf '%s: ' "$(basename "$f")"
    sox "$work/check.wav" -n stats 2>&1 | awk '/^Length s/{d=$3} /^Pk lev dB/{p=$4} END{printf "duration %s s, peak %s dBFS\n", d, p}'
  done
}

mode=${1:-}; outdir=${2:-}
[ -n "$mode" ] && [ -n "$outdir" ] || die "usage: make-audio.sh sfx|dialogue|check DIR [N]"
case "$mode" in
  sfx) mkdir -p "$outdir"; make_sfx ;;
  dialogue) mkdir -p "$outdir"; make_dialogue "${3:-40}" ;;
  check) check "$outdir" ;;
  *) die "unknown mode $mode" ;;
esac
