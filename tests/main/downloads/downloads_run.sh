#!/usr/bin/env bash
# Downloadable episodes through the real program: a local host (vell-server
# serve --content) serving the build's sample episode (content-host/), the
# settings' "Update content", the panel at 100 % and "Complete!", the new
# challenges in the menu, one played from its package with its downloaded
# audio, "Clear content"; a package that can no longer be had; the app
# killed mid-update and started again.
# usage: downloads_run.sh CASE VELL VELL_SERVER CONTENT_HOST SOURCE_DIR WORK_DIR
#   CASE: end-to-end | unreachable | killed
set -euo pipefail
case_name=$1; vell=$2; server=$3; content_host=$4; src=$5; work=$6
scripts="$src/tests/main/downloads/scripts"
run="$work/$case_name"
rm -rf "$run"; mkdir -p "$run/shots"
# Each case its own screenshot folder: the cases may run at the same time.
shots="${VELL_SCREENSHOTS:-$run/shots}/downloads-$case_name"; mkdir -p "$shots"
export XDG_CONFIG_HOME="$run/config" XDG_CACHE_HOME="$run/cache"
data="$run/data"; mkdir -p "$data"
# A learner who has seen the tutorial: each start opens the menu itself.
sed 's/"HasViewedTutorial":false/"HasViewedTutorial":true/' "$src/resources/JsonFiles/userData.json" > "$data/userData.json"
grep -q '"HasViewedTutorial":true' "$data/userData.json" || { echo "FAIL ($case_name): could not seed userData.json"; exit 1; }
cache="$XDG_CACHE_HOME/vell"
server_pid=""; vell_pid=""
fail() { echo "FAIL ($case_name): $*"; for f in "$run"/*.err "$run/server.log"; do [ -f "$f" ] && { echo "--- $f"; grep -v "Preload\|Load dialogue\|preloadedFiles\|Key: " "$f" | tail -n 20; }; done; exit 1; }
cleanup() {
  [ -n "$vell_pid" ] && kill "$vell_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT

# A copy of the host folder, so that a case may change it.
cp -r "$content_host" "$run/host"
touch "$run/server.log"
"$server" serve --db "$run/server.sqlite" --listen 127.0.0.1:0 --content "$run/host" >> "$run/server.log" 2>&1 &
server_pid=$!
port=""; rounds=0
while [ -z "$port" ]; do
  port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$run/server.log" | tail -n 1)
  rounds=$((rounds + 1)); [ $rounds -le 200 ] || fail "vell-server did not say where it listens"
  kill -0 "$server_pid" 2>/dev/null || fail "vell-server ended early"
  [ -n "$port" ] || sleep 0.05
done
listing="http://127.0.0.1:$port/content/assetbundles.json"

# play NAME SCRIPT: one headless run of the script (a name in scripts/, or a
# path); every step must pass.
play() {
  local name=$1 script=$2
  case $script in /*) ;; *) script="$scripts/$script" ;; esac
  sed "s#@SHOTS@#$shots#g" "$script" > "$run/$name.script.tmp"
  mv "$run/$name.script.tmp" "$run/$name.script"
  "$vell" --headless --data-dir "$data" --content-url "$listing" --script "$run/$name.script" \
    > "$run/$name.out" 2> "$run/$name.err" || fail "$name: vell exited with status $?"
}
has_log() { grep -qF -- "$2" "$run/$1.err" || fail "$1: no log line with: $2"; }
recorded() { jq -r '.Data[]._sceneName' "$data/assetbundles.json" | tr '\n' ' '; }
packages_installed() { find "$cache/packages" -mindepth 2 -maxdepth 2 -name 'v*' -type d 2>/dev/null | wc -l; }
no_half_installed() {
  [ -z "$(find "$cache" -name '.unpacking-*' 2>/dev/null)" ] || fail "a package was left half unpacked"
}

case $case_name in
end-to-end)
  play update update.script
  has_log update "Update complete. undownloadedFiles count: 0"
  [ "$(recorded)" = "EP3_HotelCheckIn EP3_TaxiToClient " ] || fail "record: $(recorded)"
  [ "$(packages_installed)" = 2 ] || fail "the cache holds $(packages_installed) packages"
  [ "$(ls "$data/EP3_HotelCheckIn/Dialogue" | wc -l)" = 8 ] || fail "the audio files are not all there"
  cmp -s "$data/EP3_TaxiToClient/Dialogue/EP3_TaxiToClient_4_1.m4a" "$run/host/EP3_TaxiToClient/EP3_TaxiToClient_4_1.m4a" ||
    fail "a downloaded audio file differs from the host's"

  play play play.script
  has_log play "Scene loaded: EP3_HotelCheckIn"
  has_log play "Load dialogue: Audio/DLC/EP3_HotelCheckIn/Dialogue/EP3_HotelCheckIn_1_1, fileID 1"
  if grep -q "File does not exist" "$run/play.err"; then fail "play: an audio file was missing"; fi
  has_log play "Challenge completed"

  play clear clear.script
  has_log clear "Deleted dir $data/EP3_HotelCheckIn"
  [ ! -e "$data/EP3_HotelCheckIn" ] && [ ! -e "$data/EP3_TaxiToClient" ] || fail "clear: audio folders left"
  [ ! -e "$data/assetbundles.json" ] || fail "clear: the record is left"
  [ "$(packages_installed)" = 0 ] || fail "clear: the cache still holds packages"
  play menu menu.script
  if grep -q '"Episode 3"' "$run/menu.out"; then fail "after clearing and a new start the downloaded episode is still listed"; fi
  ;;
unreachable)
  play update update.script
  # The second package leaves the cache and the host can no longer serve it.
  key=$(printf '%s' "http://127.0.0.1:$port/content/packages/EP3_TaxiToClient.zip" | sha256sum | cut -c1-32)
  [ -d "$cache/packages/$key" ] || fail "no cache folder $key"
  rm -rf "$cache/packages/$key" "$run/host/packages/EP3_TaxiToClient.zip"
  play unreachable unreachable.script
  has_log unreachable "Scene change to EP3_TaxiToClient failed: its content package could not be opened (HTTP 404)"
  has_log unreachable "Scene loaded: EP3_HotelCheckIn"
  ;;
killed)
  sed "s#@SHOTS@#$shots#g" "$scripts/slow-update.script" > "$run/slow.script"
  "$vell" --headless --data-dir "$data" --content-url "$listing" --script "$run/slow.script" \
    > "$run/slow.out" 2> "$run/slow.err" &
  vell_pid=$!
  rounds=0
  until grep -q "assetbundle URL: .*EP3_TaxiToClient.zip" "$run/slow.err" 2>/dev/null; do
    rounds=$((rounds + 1)); [ $rounds -le 600 ] || fail "the update did not reach the second package"
    kill -0 "$vell_pid" 2>/dev/null || fail "vell ended early"
    sleep 0.02
  done
  kill -9 "$vell_pid"; wait "$vell_pid" 2>/dev/null || true; vell_pid=""
  # The kill may land while a package is unpacked: its staging folder stays
  # (never used; the next install of that package clears it), but no
  # installed package is incomplete.
  while IFS= read -r dir; do
    ls "$dir"/Scenes/*.json > /dev/null 2>&1 || fail "a package was left half installed: $dir"
  done < <(find "$cache/packages" -mindepth 2 -maxdepth 2 -name 'v*' -type d 2>/dev/null)
  case "$(recorded)" in
    "EP3_HotelCheckIn "|"EP3_HotelCheckIn EP3_TaxiToClient ") ;;
    *) fail "the record after the kill: $(recorded)" ;;
  esac
  # The counts of this run add to what start-up found (audio left by the killed
  # run included), so the state's percentage may pass 100; the panel shows 100 %.
  # When the kill came after the second package was done, nothing is left to
  # fetch and the update may end before the panel's first look is checked.
  grep -v -e '"ContentUpdateStatus.PercentComplete"' -e '"UpdatePanelCancelButton"' "$scripts/update.script" \
    > "$run/update-again.script"
  play again "$run/update-again.script"
  has_log again "After initial load, numAssetBundlesOnDisk: "
  has_log again "Update complete. undownloadedFiles count: 0"
  [ "$(recorded)" = "EP3_HotelCheckIn EP3_TaxiToClient " ] || fail "record after the second update: $(recorded)"
  [ "$(packages_installed)" = 2 ] || fail "the cache holds $(packages_installed) packages"
  no_half_installed
  ;;
*) fail "unknown case" ;;
esac
echo "PASS ($case_name)"
