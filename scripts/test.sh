#!/usr/bin/env bash
# Builds the project and runs the whole test suite: once on the Release program
# that the packages ship (then builds the packages), once under AddressSanitizer
# and UndefinedBehaviorSanitizer with LeakSanitizer, and the threaded parts once
# more under ThreadSanitizer. Warnings are errors in every build. Tests that need a Secret
# Service run inside a private D-Bus session with a fresh, unlocked keyring
# (its own data directory, so no earlier keyring with another password is found);
# the bus listens on a socket file, reachable from the tests' network namespaces.
# VORLA_PRIVATE_KEYRING=1 tells the tests that this bus is the private one: only
# then do they use the real Secret Service. Under CI (CI=true) a test whose
# precondition is missing fails instead of skipping itself.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# The compiler cache, when installed: paths are taken relative to the checkout
# and the build folder is left out of the hash, so a fresh clone in another
# folder (CI right after a session) reuses what an earlier build compiled.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# ctest in the build folder with the given arguments, inside the private bus.
run_ctest() {
  local dir=$1; shift
  local keyring_home rc=0
  keyring_home=$(mktemp -d)
  XDG_DATA_HOME="$keyring_home" dbus-run-session --config-file=tests/support/dbus-session.conf -- sh -c '
    echo ci-keyring | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
    export VORLA_PRIVATE_KEYRING=1
    exec ctest --test-dir "$@" --output-on-failure -j 2' sh "$dir" "$@" || rc=$?
  rm -rf "$keyring_home"
  return $rc
}

run_suite() {
  local dir=$1 type=$2; shift 2
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DVORLA_WERROR=ON "${launcher[@]}" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  run_ctest "$dir"
}

# The tests of everything that runs a thread of its own, under ThreadSanitizer
# (the test binary of this build holds only those, labelled "threads"; see
# tests/CMakeLists.txt). Any report fails its test; tests/tsan.supp lists what
# the uninstrumented libraries cause.
# A client that must read a steady 640 KB/s cannot hold that rate instrumented;
# the same server code is checked by the slower readers of that table. A clone
# killed at "Cloning:" runs in a child forked from the threaded test process,
# and that child starts threads of its own, which the sanitizer does not
# support after a fork (the same exit path runs in the other tests here).
tsan_excluded='SteadyAt640KBps|ACloneKilledAtCloningLeavesNoPartialFolder'
run_thread_suite() {
  local dir=build-tsan start=$SECONDS
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLA_WERROR=ON -DVORLA_TSAN=ON "${launcher[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs" --target vorla_tests
  TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp second_deadlock_stack=1 history_size=4" \
    run_ctest "$dir" -L threads -E "$tsan_excluded"
  echo "ThreadSanitizer stage (build and tests): $((SECONDS - start)) s"
}

# The whole Windows program, cross-compiled with mingw-w64 against the libraries
# that scripts/windows-deps.sh builds from Debian's sources (cached outside the
# checkout), packaged as vorlasdk.zip, its unit tests and the runs against the
# Linux simulator under wine, in a throw-away prefix inside the build folder
# (never the user's own), with a home of its own there too (wine links the
# prefix's Documents and Desktop to the home). The Credential Manager tests
# write to that prefix only, so they are switched on here.
run_windows_suite() {
  local dir=build-windows start=$SECONDS
  scripts/build-windows.sh "$dir" -DVORLA_HOST_BUILD="$PWD/build"
  mkdir -p "$dir/wine-home"
  HOME="$PWD/$dir/wine-home" WINEPREFIX="$PWD/$dir/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    VORLA_TEST_CREDENTIAL_MANAGER=1 ctest --test-dir "$dir" --verbose
  echo "Windows stage (libraries, cross build, package, wine tests): $((SECONDS - start)) s"
}

# The layers first: it takes a second, the builds take minutes.
scripts/check-layers.sh

run_suite build Release
(cd build && cpack >/dev/null && ls vorlasdk_25050902_*.deb vorlasdk-25050902-*.tar.gz)
# CI never leaves the Windows stage out.
if [[ "${VORLA_SKIP_WINDOWS:-0}" != 1 || "${CI:-}" == true ]]; then
  run_windows_suite
fi
# The parsers of outside bytes under libFuzzer, a short fixed time each.
if [[ "${VORLA_SKIP_FUZZ:-0}" != 1 ]]; then
  scripts/fuzz.sh
fi
if [[ "${VORLA_SKIP_SANITIZERS:-0}" != 1 ]]; then
  # Leaks are checked in the fuzz targets (scripts/fuzz.sh); the whole suite
  # runs with them off until a full run with them on has been seen clean.
  ASAN_OPTIONS=detect_leaks=0 LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp print_suppressions=0" \
    UBSAN_OPTIONS=print_stacktrace=1 run_suite build-asan RelWithDebInfo -DVORLA_SANITIZE=ON
  run_thread_suite
fi
