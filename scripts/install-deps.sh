#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and try it.
# Idempotent; run as root (CI and the developer machines are root).
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libgrpc++-dev libprotobuf-dev protobuf-compiler protobuf-compiler-grpc
  libcurl4-openssl-dev libssl-dev
  nlohmann-json3-dev libyaml-cpp-dev libcli11-dev libcpp-httplib-dev
  libgit2-dev libsecret-1-dev
  # static archives of the libraries the program links statically (Linux release build)
  libabsl-dev libre2-dev libc-ares-dev zlib1g-dev libssh2-1-dev libhttp-parser-dev
  libpcre2-dev libmbedtls-dev libidn2-dev libunistring-dev libbrotli-dev libnghttp2-dev libpsl-dev libzstd-dev
  # packages: cpack's Debian generator reads the runtime dependencies with dpkg-shlibdeps
  dpkg-dev file
  libgtest-dev libgmock-dev
  # a real Secret Service for the credential-store tests
  gnome-keyring dbus dbus-x11
  # private network namespaces for the fixed-port end-to-end tests
  iproute2 util-linux
  # a loopback SSH server and client for the git clone tests
  openssh-server openssh-client
  # benchmark scripts
  hyperfine wrk
  # libFuzzer targets of the parsers (scripts/fuzz.sh)
  clang libclang-rt-14-dev
  # the compiler cache that scripts/test.sh uses when present
  ccache
  # the Windows cross-build and its tests under wine
  g++-mingw-w64-x86-64-posix wine64
  # scripts/windows-deps.sh: Debian's sources of the Windows libraries, built with
  # mingw-w64 (zlib comes built; re2's Unicode tables come from unicode-data)
  ninja-build python3 perl libz-mingw-w64-dev unicode-data zip
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
echo "dependencies ready"
