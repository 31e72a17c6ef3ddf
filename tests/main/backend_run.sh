#!/usr/bin/env bash
# The app against a real vell-server: progress reported, restored on a second
# device, durable requests delivered exactly once across a killed server, and
# the password written nowhere in the clear.
# usage: backend_run.sh CASE VELL VELL_SERVER SOURCE_DIR WORK_DIR
#   CASE: embedded | progress | server-restart | app-restart
set -euo pipefail
case_name=$1; vell=$2; server=$3; src=$4; work=$5
pass_script="$src/tests/main/challenge/scripts/pass.script"
# One challenge passed of the built-in catalogue, as a whole percentage.
challenges=$(jq '.Data | length' "$src/resources/JsonFiles/challengeDetails.json")
one_passed=$(awk -v n="$challenges" 'BEGIN { printf "%.0f", 100 / n }')
run="$work/$case_name"
rm -rf "$run"; mkdir -p "$run"
export XDG_CONFIG_HOME="$run/config"  # the credential key file lives here, not in the user's folder
db="$run/server.sqlite"
user="aiko.tanaka"
password="Pw-$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')"
server_pid=""; vell_pid=""
fail() { echo "FAIL ($case_name): $*"; for f in "$run"/*.log "$run"/*.err; do [ -f "$f" ] && { echo "--- $f"; tail -n 15 "$f"; }; done; exit 1; }
cleanup() {
  [ -n "$vell_pid" ] && kill "$vell_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT

# Starts vell-server on PORT (0: a free one) and sets $port from its "listening on" line.
start_server() {
  local listen=${1:-0}
  touch "$run/server.log"  # read below before the background job may have opened it
  "$server" serve --db "$db" --listen "127.0.0.1:$listen" >> "$run/server.log" 2>&1 &
  server_pid=$!
  local rounds=0
  port=""
  while [ -z "$port" ]; do
    port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$run/server.log" | tail -n 1)
    if [ "$listen" != 0 ] && [ "$port" != "$listen" ]; then port=""; fi
    rounds=$((rounds + 1)); [ $rounds -le 200 ] || fail "vell-server did not say where it listens"
    kill -0 "$server_pid" 2>/dev/null || fail "vell-server ended early"
    [ -n "$port" ] || sleep 0.05
  done
}
stop_server() { kill -9 "$server_pid"; wait "$server_pid" 2>/dev/null || true; server_pid=""; }

# A fresh data folder whose user data file holds the account.
new_device() {
  mkdir -p "$1"
  printf '{"Username": "%s", "Password": "%s"}' "$user" "$password" > "$1/userData.json"
}

# Runs vell on DATA with the script on standard input; every step must pass.
play() {  # play DATA NAME SCRIPT [vell options...]
  local data=$1 name=$2 script=$3; shift 3
  "$vell" --headless --data-dir "$data" --backend "http://127.0.0.1:$port" "$@" --script - \
    < "$script" > "$run/$name.answers" 2> "$run/$name.err" || fail "$name: vell exited with status $?"
  local bad; bad=$(jq -c 'select(.ok != true)' "$run/$name.answers" | head -n 3)
  [ -z "$bad" ] || fail "$name: a step failed: $bad"
}

# Drives vell step by step (a coprocess): send LINE answers one JSON line.
start_app() {  # start_app DATA NAME [vell options...]
  local data=$1 name=$2; shift 2
  coproc APP { "$vell" --headless --data-dir "$data" --backend "http://127.0.0.1:$port" "$@" --script - 2> "$run/$name.err"; }
  vell_pid=$APP_PID
}
send() {
  local answer
  echo "$1" >&"${APP[1]}"
  IFS= read -r answer <&"${APP[0]}" || fail "vell ended during: $1"
  [ "$(echo "$answer" | jq -r .ok)" = true ] || fail "step failed: $1 -> $answer"
}
end_app() { exec {APP[1]}>&-; wait "$vell_pid" || fail "vell exited with status $?"; vell_pid=""; }

sql() { sqlite3 -batch -noheader "$@"; }
account_events() {  # the server's applied idempotent requests of the account
  sql "$db" "SELECT i.idem_key FROM idempotency i JOIN accounts a ON a.id = i.account_id WHERE a.name = '$user' AND i.status = 200 ORDER BY i.idem_key"
}
progress_value() { "$server" progress "$user" --db "$db" | jq -r --arg p "$1" '.[$p] // empty'; }
# Feeds frames until CONDITION (a shell command) holds, in a bounded number of rounds.
frames_until() {
  local rounds=0
  until eval "$1"; do
    rounds=$((rounds + 1)); [ $rounds -le 400 ] || fail "timed out waiting for: $1"
    send '{"frames": 30}'
  done
}

# The password is in the clear nowhere: not in the server's database files,
# not in a log, not in an outbox or user data file.
check_no_password() {
  local f
  while IFS= read -r -d '' f; do
    if grep -aqF -- "$password" "$f"; then fail "the password is in the clear in $f"; fi
  done < <(find "$run" -type f -print0)
}

# No --backend: the embedded service; the first run makes a local account and
# logs in, the next run logs in silently with it (password from the credential store).
if [ "$case_name" = embedded ]; then
  device="$run/embedded"
  # A stored user name logs the learner in at once (the log-in view): the
  # backend's own log-in is waited for by its log line.
  printf '%s\n' '{"until": {"state": "LoginData.IsLoggedIn", "equals": true}, "timeout": 600}' \
    '{"until": {"log": "GS auth"}, "timeout": 600}' '{"dump_state": "-"}' > "$run/login.script"
  for i in 1 2; do
    "$vell" --headless --data-dir "$device" --scene Start --script - < "$run/login.script" \
      > "$run/embedded$i.answers" 2> "$run/embedded$i.err" || fail "run $i: vell exited with status $?"
    bad=$(jq -c 'select(.ok != true)' "$run/embedded$i.answers" | head -n 3)
    [ -z "$bad" ] || fail "run $i: a step failed: $bad"
  done
  name1=$(jq -r 'select(has("state")) | .state.UserData.Username' "$run/embedded1.answers")
  name2=$(jq -r 'select(has("state")) | .state.UserData.Username' "$run/embedded2.answers")
  [[ "$name1" == learner-* ]] || fail "no local account: '$name1'"
  [ "$name1" = "$name2" ] || fail "the second run has another account: '$name2'"
  [ "$(grep -c "Backend: made the local account" "$run/embedded1.err")" -eq 1 ] || fail "run 1 did not make one account"
  [ "$(grep -c "Backend: made the local account" "$run/embedded2.err" || true)" -eq 0 ] || fail "run 2 made another account"
  grep -qF "Tried silent login with user: $name1" "$run/embedded2.err" || fail "run 2 did not log in silently"
  [ "$(jq -r .Password "$device/userData.json")" = "" ] || fail "a password is in userData.json"
  [ "$(sql "$device/backend.sqlite" "SELECT count(*) FROM accounts")" = 1 ] || fail "not one account in the embedded database"
  echo "backend embedded: passed"
  exit 0
fi

echo "$password" | "$server" user add "$user" --db "$db" > "$run/user-add.log" 2>&1 || fail "user add failed"
start_server 0
device="$run/device1"
new_device "$device"
# The sample challenge has three levels; the backend hears of it when all three are passed.
play "$device" pass1 "$pass_script" --scene EP1_Meeting
play "$device" pass2 "$pass_script" --scene EP1_Meeting
grep -qF "GS auth failed - Tried silent login with user: $user" "$run/pass1.err" || fail "no silent log-in report"
[ "$(jq -r .Password "$device/userData.json")" = "" ] || fail "the password stayed in userData.json"

case "$case_name" in
  progress)
    cp "$pass_script" "$run/pass3.script"
    printf '%s\n' "{\"until\": {\"log\": \"LEADERBOARD_UPDATED. Score: $one_passed\"}, \"timeout\": 600}" \
      "{\"until\": {\"log\": \"Updated PERCENT COMPLETE:  $one_passed for TOEIC 730\"}, \"timeout\": 600}" >> "$run/pass3.script"
    play "$device" pass3 "$run/pass3.script" --scene EP1_Meeting
    [ "$(progress_value HighestChallengeCompleted730)" = 1 ] || fail "progress: $("$server" progress "$user" --db "$db")"
    [ "$(progress_value overallPercentageComplete730)" = "$one_passed" ] || fail "progress: $("$server" progress "$user" --db "$db")"
    "$server" leaderboard --db "$db" > "$run/leaderboard.json"
    jq -e --arg u "$user" --argjson score "$one_passed" '[.. | objects | select((.displayName? // .userName? // .name? // "") == $u) | .SCORER?] | index($score) != null' \
      "$run/leaderboard.json" > /dev/null || fail "the leaderboard lacks the score: $(cat "$run/leaderboard.json")"
    # A second device with the same account restores the progress through PROGRESS_QUERY.
    second="$run/device2"
    new_device "$second"
    printf '%s\n' '{"until": {"log": "Restore progress to: challenge ID 1"}, "timeout": 600}' '{"dump_state": "-"}' \
      > "$run/restore.script"
    play "$second" restore "$run/restore.script" --scene Start
    jq -se '[.[] | select(has("state"))] | last | .state.UserData.LevelProgress | map(select(._key == 1)) | .[0]._value == 1' \
      "$run/restore.answers" > /dev/null || fail "the second device did not restore the progress: $(tail -n 1 "$run/restore.answers" | cut -c1-400)"
    ;;
  server-restart|app-restart)
    # The third pass, step by step; the server is killed before the last line, so
    # the completion's durable requests are recorded while it is gone.
    last_next=$(grep -n '^{"click": "Next"}' "$pass_script" | tail -n 1 | cut -d: -f1)
    start_app "$device" pass3 --scene EP1_Meeting
    n=0
    while IFS= read -r line; do
      n=$((n + 1))
      [ -z "$line" ] || [ "${line:0:1}" = "#" ] && continue
      [ "$n" -eq "$last_next" ] && { stop_server; applied_before=$(account_events | wc -l); }
      send "$line"
    done < "$pass_script"
    send '{"frames": 60}'
    [ "$(account_events | wc -l)" -eq "$applied_before" ] || fail "requests were applied while the server was down"
    if [ "$case_name" = server-restart ]; then
      start_server "$port"  # the same address; the app keeps running and resends
      # Every start also reports the app's content state once (UPDATE_APP_STATE,
      # durable), so the count goes on from what was applied before the stop.
      frames_until '[ "$(account_events | wc -l)" -ge $((applied_before + 4)) ]'
      send '{"frames": 60}'
      end_app
      expected=$((applied_before + 4))  # LEADERBOARD_UPDATE (after the teams reply) and three PROGRESS_UPDATE
    else
      end_app  # the app ends with the requests in its outbox
      sql "$device/outbox.sqlite" "SELECT idem_key FROM outbox WHERE path = '/v1/event' ORDER BY idem_key" > "$run/queued.txt"
      [ -s "$run/queued.txt" ] || fail "nothing was queued while the server was down"
      check_no_password
      start_server "$port"
      start_app "$device" resend --scene Start
      frames_until '[ "$(sql "$device/outbox.sqlite" "SELECT count(*) FROM outbox")" = 0 ]'
      send '{"frames": 60}'
      end_app
      account_events > "$run/applied.txt"
      comm -23 "$run/queued.txt" "$run/applied.txt" | grep -q . && fail "a queued request never arrived"
      # … and the resend run's own start reports the content state once more.
      expected=$((applied_before + $(wc -l < "$run/queued.txt") + 1))
    fi
    [ "$(account_events | wc -l)" -eq "$expected" ] || fail "$(account_events | wc -l) requests applied, expected $expected"
    [ "$(account_events | sort | uniq -d | wc -l)" -eq 0 ] || fail "a request was applied twice"
    [ "$(sql "$device/outbox.sqlite" "SELECT count(*) FROM outbox")" = 0 ] || fail "the outbox is not empty"
    [ "$(progress_value HighestChallengeCompleted730)" = 1 ] || fail "progress: $("$server" progress "$user" --db "$db")"
    [ "$(progress_value overallPercentageComplete730)" = "$one_passed" ] || fail "progress: $("$server" progress "$user" --db "$db")"
    ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac
stop_server
check_no_password
echo "backend $case_name: passed"
