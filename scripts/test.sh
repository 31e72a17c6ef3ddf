#!/usr/bin/env bash
# Installs, builds and runs every test: first the optimised build, then the
# same tests under the address and undefined-behaviour sanitizers.
#   --quick   the optimised build only
#   --asan    the sanitizer build only
set -euo pipefail
cd "$(dirname "$0")/.."
presets=(default asan)
case "${1:-}" in
  --quick) presets=(default) ;;
  --asan) presets=(asan) ;;
  "") ;;
  *) echo "usage: scripts/test.sh [--quick|--asan]" >&2; exit 2 ;;
esac
for preset in "${presets[@]}"; do
  echo "== tests: $preset build =="
  bash scripts/build.sh "$preset"
  ctest --preset "$preset" --parallel "$(nproc)"
done
