#!/usr/bin/env bash
# Installs the dependencies, builds and runs the tests once, under the address
# and undefined-behaviour sanitizers, unoptimised (preset "asan": no benchmarks or
# tools). Tests labelled "soak" or "long" are left out. Prints each phase's
# time at the end.
#   --quick   the optimised build ("default" preset) and its tests instead
#   --asan    the same as no option
set -euo pipefail
cd "$(dirname "$0")/.."
preset=asan
case "${1:-}" in
  --quick) preset=default ;;
  ""|--asan) ;;
  *) echo "usage: scripts/test.sh [--quick|--asan]" >&2; exit 2 ;;
esac

phases=()
phase() {
  local name="$1" start=$SECONDS
  shift
  echo "== $name ($preset) =="
  "$@"
  phases+=("$(printf '%-10s %4d s' "$name" $((SECONDS - start)))")
}
report() {
  echo "== phase times =="
  printf '%s\n' "${phases[@]}"
}
trap report EXIT

jobs="$(nproc)"
phase install bash scripts/install-deps.sh
phase configure cmake --preset "$preset"
phase build cmake --build --preset "$preset" --parallel "$jobs"
phase test ctest --preset "$preset" --parallel "$jobs" --label-exclude '^(soak|long)$'
