#!/usr/bin/env bash
# Start-up cost of the program: `vorlasdk --help` beside /bin/true, in one
# hyperfine run, for the Release program as shipped (libraries linked statically)
# and for the fully dynamic build (VORLA_STATIC_DEPS=OFF).
set -euo pipefail
cd "$(dirname "$0")/.."
for variant in static dynamic; do
  flag=ON; [[ $variant == dynamic ]] && flag=OFF
  cmake -S . -B "build-bench-$variant" -DCMAKE_BUILD_TYPE=Release -DVORLA_TESTS=OFF \
    -DVORLA_STATIC_DEPS=$flag >/dev/null
  cmake --build "build-bench-$variant" -j2 --target vorlasdk >/dev/null
done
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" hyperfine --warmup 5 --runs 100 --shell=none '/bin/true' \
  "$PWD/build-bench-static/vorlasdk --help" "$PWD/build-bench-dynamic/vorlasdk --help"
