#!/usr/bin/env bash
# The log-in form against a fresh vell-server, log-out and log-in again, and
# the vocabulary and skills lists after the sample challenge, driven by what
# the learner sees. Screenshots go to $VELL_SCREENSHOTS (default WORK_DIR/screenshots).
# usage: views_run.sh VELL VELL_SERVER SOURCE_DIR WORK_DIR
set -euo pipefail
vell=$1; server=$2; src=$3; work=$4
scripts="$src/tests/main/views/scripts"
run="$work/run"
rm -rf "$run"; mkdir -p "$run"
shots=${VELL_SCREENSHOTS:-$work/screenshots}
mkdir -p "$shots"
export XDG_CONFIG_HOME="$run/config"  # the credential key file lives here
db="$run/server.sqlite"
user="aiko.tanaka"
password="Pw-$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')"
server_pid=""
fail() { echo "FAIL: $*"; for f in "$run"/*.err "$run"/server.log; do [ -f "$f" ] && { echo "--- $f"; tail -n 15 "$f"; }; done; exit 1; }
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true; wait 2>/dev/null || true; }
trap cleanup EXIT

echo "$password" | "$server" user add "$user" --db "$db" > "$run/user-add.log" 2>&1 || fail "user add failed"
touch "$run/server.log"
"$server" serve --db "$db" --listen 127.0.0.1:0 >> "$run/server.log" 2>&1 &
server_pid=$!
port=""
for _ in $(seq 200); do
  port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$run/server.log" | tail -n 1)
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || fail "vell-server ended early"
  sleep 0.05
done
[ -n "$port" ] || fail "vell-server did not say where it listens"

device="$run/device"
mkdir -p "$device"
# Runs one script (placeholders filled in) on the device; every step must pass.
play() {  # play NAME
  local name=$1
  sed -e "s|@SHOTS@|$shots|g" -e "s|@USER@|$user|g" -e "s|@PASSWORD@|$password|g" "$scripts/$name.script" > "$run/$name.script"
  "$vell" --headless --data-dir "$device" --backend "http://127.0.0.1:$port" --script - \
    < "$run/$name.script" > "$run/$name.answers" 2> "$run/$name.err" || fail "$name: vell exited with status $?"
  local bad; bad=$(jq -c 'select(.ok != true)' "$run/$name.answers" | head -n 3)
  [ -z "$bad" ] || fail "$name: a step failed: $bad"
}

play login-wrong
# Nothing of the failed log-in is kept: no user name, no password anywhere.
[ "$(jq -r '.Username // ""' "$device/userData.json")" = "" ] || fail "a refused log-in stored the user name"
grep -rqaF --exclude='*.script' -e "wrong-password" "$run" && fail "the refused password was written down"

play login-right
[ "$(jq -r .Username "$device/userData.json")" = "$user" ] || fail "the user name was not kept after the log-in"
[ "$(jq -r .Password "$device/userData.json")" = "" ] || fail "a password is in userData.json"

play challenge-lists
jq -e 'select(has("state")) | .state.UserData.SkillData | length >= 2 and all(.[]; ._progressValue > 0 or .ProgressValue > 0)' \
  "$run/challenge-lists.answers" > /dev/null || fail "the skills have no progress: $(jq -c 'select(has("state")) | .state.UserData.SkillData' "$run/challenge-lists.answers")"

# The password is in the clear nowhere on the device or in the logs.
while IFS= read -r -d '' f; do
  case "$f" in *.script) continue ;; esac
  if grep -aqF -- "$password" "$f"; then fail "the password is in the clear in $f"; fi
done < <(find "$run" -type f -print0)
echo "views: passed; screenshots in $shots"
