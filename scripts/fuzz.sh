#!/usr/bin/env bash
# Builds the libFuzzer programs (preset "fuzz", clang-14) and runs them.
#   scripts/fuzz.sh                 every target for 60 s each
#   scripts/fuzz.sh TARGET [SECONDS] one target (user_data, scene, ...)
#   scripts/fuzz.sh all SECONDS      every target for SECONDS each
# Each run grows a working corpus in build/fuzz/corpus/TARGET (seeded from
# tests/fuzz/corpus/TARGET, which stays as committed) and writes findings to
# build/fuzz/findings/TARGET/. A finding's input belongs in
# tests/fuzz/corpus/TARGET/ once the fault is fixed. The figures of each run
# (executions, coverage) are printed at its end.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-all}
seconds=${2:-60}
targets=()
if [ "$target" = all ]; then
  for source in tests/fuzz/targets/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
else
  [ -f "tests/fuzz/targets/$target.cpp" ] || { echo "no fuzz target '$target'" >&2; exit 2; }
  targets=("$target")
fi
# Only the programs asked for are built (VELL_FUZZ_JOBS: parallel jobs).
programs=()
for name in "${targets[@]}"; do programs+=("vell-fuzz-$name"); done
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --parallel "${VELL_FUZZ_JOBS:-$(nproc)}" --target "${programs[@]}"
export VELL_RESOURCES="$PWD/resources"
status=0
for name in "${targets[@]}"; do
  work="build/fuzz/corpus/$name"
  findings="build/fuzz/findings/$name"
  mkdir -p "$work" "$findings"
  options=(-max_total_time="$seconds" -artifact_prefix="$findings/" -print_final_stats=1 -rss_limit_mb=4096)
  dict="tests/fuzz/dictionaries/$name.dict"
  [ -f "$dict" ] && options+=(-dict="$dict")
  echo "== $name: $seconds s =="
  if ! "build/fuzz/bin/vell-fuzz-$name" "${options[@]}" "$work" "tests/fuzz/corpus/$name" 2>"build/fuzz/$name.log"; then
    echo "FINDING in $name: see build/fuzz/$name.log and $findings/" >&2
    status=1
  fi
  grep -E "^stat::(number_of_executed_units|peak_rss_mb)|cov: " "build/fuzz/$name.log" | tail -3 || true
done
exit $status
