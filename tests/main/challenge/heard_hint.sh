#!/usr/bin/env bash
# A Spoken line said with near misses of two words, made with espeak-ng into
# the work folder (no recording is kept in the tree) and fed through the real
# recogniser with say_wav: the bubble's "Heard" line must show the line as
# heard, the word judged wrong in red, and its pronunciation hint.
# usage: heard_hint.sh VELL SOURCE_DIR WORK_DIR
# The screenshot goes to $VELL_SCREENSHOTS (default WORK_DIR/screenshots).
set -euo pipefail
vell=$1; src=$2; work=$3
shots=${VELL_SCREENSHOTS:-$work/screenshots}
data="$work/heard-hint-data"
rm -rf "$data"; mkdir -p "$data" "$work" "$shots"
answers="$work/heard-hint-answers.jsonl"; log="$work/heard-hint-log.txt"; script="$work/heard-hint.script"
fail() { echo "FAIL (heard-hint): $*"; [ -f "$log" ] && { echo "--- last log lines:"; tail -n 30 "$log"; }; exit 1; }

wav="$work/near-misses.wav"
espeak-ng -v en-us -s 160 -w "$work/near-miss-22k.wav" -- "Certainly. Are you abailable nexto Tuesday afternoon?" \
  || fail "espeak-ng could not make the recording"
sox -q "$work/near-miss-22k.wav" -r 16000 -c 1 -b 16 "$wav" || fail "sox could not resample the recording"

sed -e "s#@SHOTS@#$shots#g" -e "s#@WAV@#$wav#g" "$src/tests/main/challenge/scripts/heard-hint.script" > "$script"
"$vell" --headless --data-dir "$data" --scene EP1_Meeting --script - < "$script" > "$answers" 2> "$log" \
  || fail "vell exited with status $?"
steps=$(grep -cv '^\s*\(#.*\)\?$' "$script")
[ "$(wc -l < "$answers")" -eq "$steps" ] || fail "$(wc -l < "$answers") answers for $steps steps"
bad=$(jq -s -c 'to_entries[] | select(.value.ok != true) | {step: (.key + 1)} + .value' "$answers")
[ -z "$bad" ] || fail "a step failed: $bad"

heard=$(jq -s -c 'last | .object' "$answers")
echo "Heard line: $(echo "$heard" | jq -r .text)"
echo "$heard" | jq -e '.text | ascii_downcase | startswith("certainly are you available next tuesday afternoon")' > /dev/null \
  || fail "the Heard line is not the line as heard (got: $heard)"
# "abailable" is judged wrong (the near miss wins at the release, and a word
# with a close near miss is not settled as correct while the learner is
# still speaking), and the hint is its confusion: v said as b. Whether this
# voice's short added vowel in "nexto" is heard depends on the noise floor
# and the penalties (the recogniser's own tests hear it), so "next" may be
# red or not; no correctly said word may be.
echo "$heard" | jq -e '.text | contains("「v」の発音に注意")' > /dev/null || fail "no v/b hint on the Heard line (got: $heard)"
echo "$heard" | jq -e '[.words[] | select(.color == "#D32F2FFF") | .word] | (.[0] == "available") and (. - ["available", "next"] == [])' > /dev/null \
  || fail "\"available\" should be red, and no word but it and \"next\" (got: $heard)"
shot="$shots/challenge-heard-hint.png"
[ -s "$shot" ] || fail "no screenshot $shot"
[ "$(file -b "$shot" | cut -d, -f2)" = " 750 x 1334" ] || fail "$shot is not 750 x 1334"
echo "heard-hint: passed; screenshot $shot"
