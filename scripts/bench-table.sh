#!/usr/bin/env bash
# Runs the benchmark programs and writes their figures (the `NAME VALUE UNIT`
# lines each prints) as one table into README.md, between the
# "bench-table" markers. Build the preset first (default: "default").
#   scripts/bench-table.sh [PRESET] [AREA...]   e.g. scripts/bench-table.sh default audio store
# With areas given, only those programs run and the other rows are kept.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
shift || true
bin="build/$preset/bin"
readme=README.md
start='<!-- bench-table:start -->'
end='<!-- bench-table:end -->'
grep -qF "$start" "$readme" && grep -qF "$end" "$readme" || { echo "bench-table: markers missing in $readme" >&2; exit 1; }

programs=()
if [ $# -gt 0 ]; then
  for area in "$@"; do programs+=("$bin/vell-bench-$area"); done
else
  programs=("$bin"/vell-bench-*)
fi

rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
# Rows kept from the table for programs that do not run now.
sed -n "/$start/,/$end/p" "$readme" | grep '^| `vell-bench-' >"$rows" || true
for program in "${programs[@]}"; do
  [ -x "$program" ] || { echo "bench-table: $program is not built" >&2; exit 1; }
  name=$(basename "$program")
  echo "bench-table: running $name" >&2
  run=("$program")
  if [ "$name" = vell-bench-render ] && [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    run=(xvfb-run -a "$program")
  fi
  output=$("${run[@]}" 2>/dev/null) || { echo "bench-table: $name failed" >&2; exit 1; }
  grep -v "^| \`$name\` " "$rows" >"$rows.keep" || true
  mv "$rows.keep" "$rows"
  # Figures are the lines of exactly NAME VALUE UNIT with a numeric value.
  # Colour codes (Google Benchmark's) are dropped first.
  printf '%s\n' "$output" | sed 's/\x1b\[[0-9;]*m//g' | awk -v prog="$name" 'NF == 3 && $2 ~ /^-?[0-9.]+([eE][-+]?[0-9]+)?$/ {
    printf "| `%s` | `%s` | %s | %s |\n", prog, $1, $2, $3 }' >>"$rows"
done

table=$(mktemp)
{
  echo "$start"
  echo "| Program | Figure | Value | Unit |"
  echo "|---|---|---|---|"
  sort -s -t'|' -k2,2 "$rows"
  echo
  echo "Measured $(date -u +%Y-%m-%d) on $(getconf _NPROCESSORS_ONLN) cores ($(uname -m)), load average" \
    "$(cut -d' ' -f1 /proc/loadavg) at the end; runs vary with the machine's load."
  echo "$end"
} >"$table"
awk -v table="$table" -v start="$start" -v end="$end" '
  $0 == start { while ((getline line < table) > 0) print line; skip = 1; next }
  $0 == end { skip = 0; next }
  !skip { print }' "$readme" >"$readme.new"
mv "$readme.new" "$readme"
rm -f "$table"
echo "bench-table: $readme updated" >&2
