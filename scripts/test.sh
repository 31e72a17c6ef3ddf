#!/usr/bin/env bash
# Installs, builds and runs every test. With --asan, under the address and
# undefined-behaviour sanitizers instead.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=default
[ "${1:-}" = "--asan" ] && preset=asan
bash scripts/build.sh "$preset"
ctest --preset "$preset" --parallel "$(nproc)"
