#!/usr/bin/env bash
# Feedback reports and analytics from a headless vell to a real vell-server:
# a report sent through the contact form with a chosen PNG, the same report
# while the server is down (delivered once from the outbox when it returns),
# the analytics of a played challenge, and the learner's password written
# nowhere in the clear.
# usage: reports_run.sh CASE VELL VELL_SERVER SOURCE_DIR WORK_DIR
#   CASE: attachment | server-down | analytics | screenshots
set -euo pipefail
case_name=$1; vell=$2; server=$3; src=$4; work=$5
run="$work/$case_name"
rm -rf "$run"; mkdir -p "$run"
export XDG_CONFIG_HOME="$run/config"  # the credential key file lives here, not in the user's folder
db="$run/server.sqlite"
user="kenji.sato"
password="Pw-$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')"
picture="$src/tests/data/render/resources/Images/Badge.png"
subject="The audio stops"
message="In the second challenge the audio stops after the first line."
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
  touch "$run/server.log"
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

device="$run/device"
mkdir -p "$device"
# A learner who has seen the tutorial (a first start would open it instead of the menu).
jq -c --arg u "$user" --arg p "$password" '.HasViewedTutorial = true | .Username = $u | .Password = $p' \
  "$src/resources/JsonFiles/userData.json" > "$device/userData.json"
echo "$password" | "$server" user add "$user" --db "$db" > "$run/user-add.log" 2>&1 || fail "user add failed"

# Runs vell with the script on standard input; every step must pass.
play() {  # play NAME SCRIPT [vell options...]
  local name=$1 script=$2; shift 2
  "$vell" --headless --data-dir "$device" --backend "http://127.0.0.1:$port" "$@" --script - \
    < "$script" > "$run/$name.answers" 2> "$run/$name.err" || fail "$name: vell exited with status $?"
  local bad; bad=$(jq -c 'select(.ok != true)' "$run/$name.answers" | head -n 3)
  [ -z "$bad" ] || fail "$name: a step failed: $bad"
}
# Drives vell step by step (a coprocess): send LINE answers one JSON line.
start_app() {  # start_app NAME [vell options...]
  local name=$1; shift
  coproc APP { "$vell" --headless --data-dir "$device" --backend "http://127.0.0.1:$port" "$@" --script - 2> "$run/$name.err"; }
  vell_pid=$APP_PID
}
send() {
  local answer
  echo "$1" >&"${APP[1]}"
  IFS= read -r answer <&"${APP[0]}" || fail "vell ended during: $1"
  [ "$(echo "$answer" | jq -r .ok)" = true ] || fail "step failed: $1 -> $answer"
}
end_app() { exec {APP[1]}>&-; wait "$vell_pid" || fail "vell exited with status $?"; vell_pid=""; }
frames_until() {
  local rounds=0
  until eval "$1"; do
    rounds=$((rounds + 1)); [ $rounds -le 400 ] || fail "timed out waiting for: $1"
    send '{"frames": 30}'
  done
}

# The contact form filled in on the main menu, up to (not including) "Send".
form_script() {
  cat <<LINES
{"until": {"state": "LoginData.IsLoggedIn", "equals": true}, "timeout": 600}
{"until": {"active": "AboutButton"}, "timeout": 30}
{"wait": 1}
{"click": "About"}
{"wait": 1}
{"click": "Contact us"}
{"press": "SubjectField"}
{"release": "SubjectField"}
{"type": "$subject"}
{"press": "MessageField"}
{"release": "MessageField"}
{"type": "$message"}
{"click": "AcceptToggle"}
{"choose_file": "$picture"}
{"click": "Attach picture"}
{"until": {"active": "Attachment"}, "timeout": 5}
LINES
}

reports_json() { "$server" reports --json --db "$db"; }
report_count() { reports_json | jq --arg s "$subject" 'map(select(.summary == $s)) | length'; }
# The stored report is the one the learner sent: fields, dimension and the picture byte for byte.
check_report() {
  # Beside it the app's own "GS auth failed" report of the first log-in may be stored.
  reports_json | jq --arg s "$subject" 'map(select(.summary == $s))' > "$run/reports.json"
  [ "$(jq 'length' "$run/reports.json")" = 1 ] || fail "not one report \"$subject\": $(reports_json | cut -c1-600)"
  local r='.[0]'
  field() { jq -r --arg n "$1" "$r.fields | map(select(.name == \$n)) | .[0].value // empty" "$run/reports.json"; }
  [ "$(field Username)" = "$user" ] || fail "Username: $(jq -c "$r.fields" "$run/reports.json")"
  [ "$(field Description)" = "$message" ] || fail "Description: $(jq -c "$r.fields" "$run/reports.json")"
  local version; version=$(jq -r "$r.dimensions | map(select(.name == \"Platform.Version\")) | .[0].value // empty" "$run/reports.json")
  [[ "$version" == *.* ]] || fail "Platform.Version: $(jq -c "$r.dimensions" "$run/reports.json")"
  local id; id=$(jq -r "$r.id" "$run/reports.json")
  "$server" report "$id" --attachment "$run/attachment.png" --db "$db" > "$run/report.txt" || fail "report $id could not be read"
  cmp -s "$picture" "$run/attachment.png" || fail "the attachment differs from the chosen file"
  "$server" report "$id" --json --db "$db" > "$run/report.json"
}

# The password is in the clear nowhere: not in the stored report, the
# server's database, a log, the outbox or the user data file.
check_no_password() {
  local f
  for f in "$db" "$device/vell.log" "$device/outbox.sqlite"; do [ -s "$f" ] || fail "nothing to search in $f"; done
  case "$case_name" in attachment|server-down) [ -s "$run/report.json" ] || fail "no stored report to search" ;; esac
  while IFS= read -r -d '' f; do
    if grep -aqF -- "$password" "$f"; then fail "the password is in the clear in $f"; fi
  done < <(find "$run" -type f -print0)
}

start_server 0
case "$case_name" in
  attachment)
    { form_script
      echo '{"click": "Send"}'
      echo '{"until": {"text": "Complete! Thank you for your feedback."}, "timeout": 120}'
    } > "$run/form.script"
    play form "$run/form.script" --scene Start
    grep -qF "Attach screenshot: " "$run/form.err" || fail "no picture was attached"
    check_report
    ;;
  server-down)
    start_app form --scene Start
    while IFS= read -r line; do send "$line"; done < <(form_script)
    stop_server
    send '{"click": "Send"}'
    send '{"until": {"text": "Error sending feedback. Please contact Vell support"}, "timeout": 120}'
    [ "$(sqlite3 -batch -noheader "$device/outbox.sqlite" "SELECT count(*) FROM outbox WHERE path = '/v1/reports'")" = 1 ] \
      || fail "the report is not waiting in the outbox"
    start_server "$port"  # the same address; the app keeps running and resends
    frames_until '[ "$(report_count)" -ge 1 ]'
    send '{"frames": 120}'
    end_app
    check_report
    [ "$(sqlite3 -batch -noheader "$device/outbox.sqlite" "SELECT count(*) FROM outbox")" = 0 ] || fail "the outbox is not empty"
    ;;
  analytics)
    # The speech-request count is sent when the challenge's scene closes: back to the menu.
    cp "$src/tests/main/challenge/scripts/pass.script" "$run/pass.script"
    # A pass opens the review of its lines; "Next" leaves it for the menu.
    printf '%s\n' '{"until": {"scene": "Review"}, "timeout": 10}' '{"wait": 1.0}' '{"click": "Next"}' \
      '{"until": {"scene": "Start"}, "timeout": 30}' '{"frames": 60}' >> "$run/pass.script"
    play pass "$run/pass.script" --scene EP1_Meeting
    # Events still in the outbox at exit go with the next run.
    printf '%s\n' '{"until": {"state": "LoginData.IsLoggedIn", "equals": true}, "timeout": 600}' '{"frames": 120}' > "$run/after.script"
    play after "$run/after.script" --scene Start
    "$server" events --user "$user" --json --db "$db" > "$run/events.json"
    for name in CorrectWordsSpokenPercentage NumSpeechRequestsSent; do
      jq -e --arg n "$name" '[.[] | select(.name == $n)] | length >= 1' "$run/events.json" > /dev/null \
        || fail "no $name event: $(cut -c1-400 "$run/events.json")"
    done
    ;;
  screenshots)
    # The about panel and the form as the learner sees them, into $run/shots.
    mkdir -p "$run/shots"
    sed -e "s|@SHOTS@|$run/shots|g" -e "s|@PICTURE@|$picture|g" "$src/tests/main/reports/screenshots.script" > "$run/shots.script"
    play shots "$run/shots.script" --scene Start
    for shot in about contact-form contact-form-validation contact-form-attachment contact-form-delete contact-form-sent; do
      [ "$(head -c 8 "$run/shots/$shot.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "no picture $shot.png"
    done
    ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac
stop_server
check_no_password
echo "reports $case_name: passed"
