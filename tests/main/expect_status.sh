#!/usr/bin/env bash
# Runs a command and checks its exit status (and optionally a text on stderr).
# usage: expect_status.sh STATUS TEXT [--fresh DIR] -- command...
# With --fresh, DIR (the run's data folder) is emptied first, so every run of
# a test starts from nothing and no two tests share a data folder.
set -u
expected=$1; text=$2; shift 2
if [ "$1" = "--fresh" ]; then rm -rf "$2"; mkdir -p "$2"; shift 2; fi
shift
err=$(mktemp)
"$@" 2>"$err" >/dev/null
status=$?
if [ "$status" -ne "$expected" ]; then
  echo "expected status $expected, got $status"; cat "$err"; rm -f "$err"; exit 1
fi
if [ -n "$text" ] && ! grep -qF -- "$text" "$err"; then
  echo "stderr lacks: $text"; cat "$err"; rm -f "$err"; exit 1
fi
rm -f "$err"
