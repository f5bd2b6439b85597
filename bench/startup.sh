#!/usr/bin/env bash
# Start-up cost of the program: `vorlasdk --help` against /bin/true.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build >/dev/null
cmake --build build -j2 --target vorlasdk >/dev/null
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" hyperfine --warmup 3 --shell=none '/bin/true' "$PWD/build/vorlasdk --help"
