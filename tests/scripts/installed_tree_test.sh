#!/usr/bin/env bash
# Installs the built program into a temporary prefix and runs it from there:
# its help listing and the help of promote must match the golden texts, with
# the colour codes when forced on and without them when the output is a pipe.
# Usage: installed_tree_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
program=$work/prefix/bin/vorlasdk
[[ -x $program ]] || { echo "no bin/vorlasdk under the prefix"; exit 1; }
mkdir -p "$work/home/.vorlasdk"

run() { env -u NO_COLOR -u CLICOLOR_FORCE HOME="$work/home" "$@"; }
golden() { sed 's/\\e/\x1b/g' "$source/tests/fixtures/$1"; }
plain() { golden "$1" | sed 's/\x1b\[[0-9;]*m//g'; }

failures=0
check() {
  local what=$1 expected=$2 got=$3
  if [[ $got != "$expected" ]]; then
    echo "FAIL $what"; diff <(echo "$expected") <(echo "$got") | head -20
    failures=1
  fi
}
check "--help, colours forced" "$(golden root_help.txt)" "$(run CLICOLOR_FORCE=1 "$program" --help)"
check "--help, piped" "$(plain root_help.txt)" "$(run "$program" --help)"
check "help promote, colours forced" "$(golden promote_help.txt)" "$(run CLICOLOR_FORCE=1 "$program" help promote)"
check "help promote, piped" "$(plain promote_help.txt)" "$(run "$program" help promote)"
check "--version" "vorlasdk version 25050902" "$(run "$program" --version)"
exit $failures
