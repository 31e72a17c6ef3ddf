#!/usr/bin/env bash
# End-to-end checks of the saved user data through the real program:
#  1. an empty data folder gets userData.json holding the built-in default, and a
#     second start reads it back unchanged (byte for byte);
#  2. a user data file placed in the folder shows up in dump_state, tables in file order;
#  3. a damaged file is kept beside under a new name and the app starts from the default.
# usage: startup_data.sh VELL SOURCE_DIR WORK_DIR
set -euo pipefail
vell=$1; src=$2; work=$3
rm -rf "$work"; mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }
dump() { printf '{"frames": 2}\n{"dump_state": "%s"}\n' "$2" > "$work/dump.script"
         "$vell" --headless --data-dir "$1" --script "$work/dump.script" 2>>"$work/log.txt"; }

# 1. First start writes the default; a second start leaves it as it was. The
#    embedded backend may have made the learner's local account by then, whose
#    name the file then holds, so the user name is left out of the comparison.
withoutName() { sed 's/"Username": *"[^"]*"/"Username":""/' "$1"; }
dump "$work/empty" "$work/state0.json"
[ -f "$work/empty/userData.json" ] || fail "no userData.json after the first start"
# The first start also opened the tutorial, once, which the file records.
[ "$(withoutName "$work/empty/userData.json")" = \
  "$(withoutName "$src/resources/JsonFiles/userData.json" | sed 's/"HasViewedTutorial":false/"HasViewedTutorial":true/')" ] \
  || fail "the first start did not write the built-in default (with the tutorial viewed)"
cp "$work/empty/userData.json" "$work/first.json"
dump "$work/empty" "$work/state1.json"
[ "$(withoutName "$work/empty/userData.json")" = "$(withoutName "$work/first.json")" ] \
  || fail "the second start changed userData.json"

# 2. A placed file is what the state shows, in file order.
mkdir -p "$work/placed"
cp "$src/tests/data/store/userData_sample.json" "$work/placed/userData.json"
dump "$work/placed" "$work/state2.json"
progress=$(jq -c '[.UserData.LevelProgress[] | ._key]' "$work/state2.json")
[ "$progress" = "[4,1,2,3]" ] || fail "LevelProgress keys are $progress, not [4,1,2,3]"
viewed=$(jq -c '[.UserData.ChallengeRewardsViewed[] | ._key]' "$work/state2.json")
[ "$viewed" = "[4,1,2]" ] || fail "ChallengeRewardsViewed keys are $viewed, not [4,1,2]"
[ "$(jq '.UserData.TargetTOEICLevel' "$work/state2.json")" = "1" ] || fail "TargetTOEICLevel was not read"
jq -e '.UserData | has("Password") | not' "$work/state2.json" >/dev/null || fail "the dump shows a password"
cmp -s "$work/placed/userData.json" "$src/tests/data/store/userData_sample.json" \
  || fail "reading the placed file changed it"

# 3. A damaged file is kept aside.
mkdir -p "$work/damaged"
cp "$src/tests/data/store/userData_truncated.json" "$work/damaged/userData.json"
dump "$work/damaged" "$work/state3.json"
ls "$work/damaged"/userData.json.damaged-* >/dev/null 2>&1 || fail "the damaged file was not kept"
cmp -s "$work/damaged"/userData.json.damaged-1 "$src/tests/data/store/userData_truncated.json" \
  || fail "the kept copy differs from the damaged file"
[ "$(jq '.UserData.VocabData | length' "$work/state3.json")" = "0" ] || fail "did not start from the default"
echo "startup data checks passed"
