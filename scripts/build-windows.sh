#!/usr/bin/env bash
# The Windows program, cross-built with mingw-w64: its libraries first when no
# cached build of them exists (scripts/windows-deps.sh), then vorlasdk.exe and
# the Windows tests with warnings as errors, then vorlasdk.zip (CPack's ZIP
# generator). Prints the zip's path on its last line.
#   scripts/build-windows.sh [BUILD_FOLDER [CMAKE_OPTION...]]   (build-windows by default)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-windows}
shift $(($# > 0))
jobs=${VORLA_JOBS:-$(nproc)}

# Same compiler cache settings as scripts/test.sh.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

scripts/windows-deps.sh >&2
deps=$(scripts/windows-deps.sh --prefix)

cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DVORLA_WERROR=ON -DVORLA_WINDOWS_DEPS="$deps" "${launcher[@]}" "$@" >&2
nice -n 10 cmake --build "$dir" -j "$jobs" >&2
rm -f "$dir/vorlasdk.zip"
(cd "$dir" && cpack -G ZIP >&2)
echo "$PWD/$dir/vorlasdk.zip"
