#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed vell on a
# one-line script that needs the built-in resources: they must be found from
# the program's own place (PREFIX/share/vell), with no VELL_RESOURCES set.
# usage: installed_program.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/vell share/vell/resources/Scenes share/applications/vell.desktop; do
  [ -e "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
echo '{"until": {"text": "Play"}, "timeout": 5}' >"$prefix/one-line.script"
cd "$prefix"
if ! env -u VELL_RESOURCES "$prefix/bin/vell" --headless --data-dir "$prefix/data" \
    --script "$prefix/one-line.script" 2>"$prefix/stderr" >/dev/null; then
  echo "installed vell failed:"; cat "$prefix/stderr"; exit 1
fi
echo "installed vell ran its script from $prefix"
