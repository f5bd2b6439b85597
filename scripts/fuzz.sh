#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (a small build of just the parsers)
# and runs each for a short fixed time on its checked-in seed corpus. New
# inputs found go to a scratch copy, never into the repository.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${VORLA_FUZZ_SECONDS:-10}
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not installed, skipped"
  exit 0
fi
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S tests/fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j "$(nproc)"
# Leaks count as findings, but those of the system's libraries listed there.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp print_suppressions=0"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for dir in tests/fuzz/corpus/*/; do
  name=$(basename "$dir")
  mkdir -p "$scratch/$name"
  echo "fuzz: $name for ${seconds}s"
  build-fuzz/"fuzz_$name" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
    -artifact_prefix="$scratch/$name-" "$scratch/$name" "$dir" 2>"$scratch/$name.log" || {
    tail -40 "$scratch/$name.log"; ls "$scratch"; exit 1; }
done
