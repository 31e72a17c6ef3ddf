#!/usr/bin/env bash
# Installs, builds and starts the app on its defaults. Extra arguments go to vell.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh default
exec build/default/bin/vell "$@"
