#!/usr/bin/env bash
# Shows that the Debian package declares every runtime dependency: builds a
# clean Debian 12 chroot (mmdebstrap, from the Debian mirror that apt uses),
# installs the package there with apt (which pulls in what it declares) and runs
# `vorlasdk --help` in it. Needs root and the mirror; CI does not run it.
# Usage: scripts/package-chroot-check.sh [PACKAGE.deb]   (default: build/vorlasdk_25050902_*.deb)
set -euo pipefail
cd "$(dirname "$0")/.."
deb=${1:-$(ls build/vorlasdk_25050902_*.deb 2>/dev/null | head -n1)}
[[ -f $deb ]] || { echo "no package: build it first (cmake --build build && (cd build && cpack))"; exit 1; }
deb=$(realpath "$deb")

# mmdebstrap is needed by this check only, so it is installed here, not by install-deps.sh.
if ! command -v mmdebstrap >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap >/dev/null
fi

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
# The smallest system that has apt; the package and its dependencies come on top.
mmdebstrap --quiet --variant=apt --mode=root \
  --customize-hook="copy-in '$deb' /tmp" \
  --customize-hook="chroot \"\$1\" apt-get install -y -qq /tmp/$(basename "$deb")" \
  bookworm "$root" "deb http://deb.debian.org/debian bookworm main"
echo "installed $(basename "$deb") into a clean Debian 12 chroot; vorlasdk --help there:"
chroot "$root" env HOME=/root vorlasdk --help
# libsecret is loaded only when credentials are used: the package must still bring it.
chroot "$root" ldconfig -p | grep -q 'libsecret-1\.so\.0 ' || { echo "libsecret-1.so.0 is missing in the chroot"; exit 1; }
echo "libsecret-1.so.0 (loaded on first use) is installed too"
