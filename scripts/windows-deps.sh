#!/usr/bin/env bash
# Cross-builds the libraries of the Windows program from Debian's source
# packages with mingw-w64 into one static prefix, and prints that prefix's path
# on its last line.
#
#   scripts/windows-deps.sh            build if missing, print the prefix
#   scripts/windows-deps.sh --prefix   print the prefix's path only (built or not)
#
# The prefix lives outside the checkout, under VORLA_WINDOWS_DEPS_CACHE
# (/var/cache/vorlasdk/windows-deps by default), in a folder named by a hash of
# this script (which pins every source version) and of the cross compiler's
# version: any clone finds it, and a second run takes seconds. Only what the
# program links is built: the gRPC C++ client (no code generators, no other
# languages, no "unsecure", ALTS or error-details libraries), protobuf's
# libraries, curl for HTTP and HTTPS through Schannel, libgit2 (WinHTTP, SSH
# through libssh2), OpenSSL's libraries; no tests, no examples, no
# documentation, no debug information. Each library's licence texts go to
# share/licenses/<library>/ for the package.
#
# Runs as root (it adds a deb-src entry and installs the build tools); CI and
# the developer machines are root.
set -euo pipefail
{  # read whole before it runs: a checkout changing this file mid-run changes nothing

# The source packages, pinned: a new version is a new recipe, hence a new key.
# Debian's bookworm (and its security archive) carries them; when the mirror
# drops one, `apt-cache showsrc NAME` lists what it has now.
sources=(
  openssl=3.0.20-1~deb12u2
  c-ares=1.18.1-3
  abseil=20220623.1-1+deb12u2
  re2=20220601+dfsg-1
  protobuf=3.21.12-3+deb12u1
  grpc=1.51.1-3
  libssh2=1.10.0-3
  http-parser=2.9.4-5
  pcre2=10.42-1
  libgit2=1.5.1+ds-1+deb12u1
  curl=7.88.1-10+deb12u15
  yaml-cpp=0.7.0+dfsg-8
)

script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cache=${VORLA_WINDOWS_DEPS_CACHE:-/var/cache/vorlasdk/windows-deps}
target=x86_64-w64-mingw32
cc=$target-gcc-posix
cxx=$target-g++-posix
jobs=${VORLA_JOBS:-$(nproc)}

# The recipe: this script without its comments and its opening message, the
# toolchain file and the cross compiler's version.
key=$( { sed '/^[[:space:]]*#/d;/^cat <<MESSAGE$/,/^MESSAGE$/d' "${BASH_SOURCE[0]}"
         cat "$script_dir/../cmake/mingw-w64-x86_64.cmake"; "$cxx" --version | head -1; } \
  | sha256sum | cut -c1-16)
prefix=$cache/$key
if [[ "${1:-}" == --prefix ]]; then
  echo "$prefix"
  exit 0
fi
if [[ -f $prefix/.complete ]]; then
  echo "Windows libraries: cached"
  echo "$prefix"
  exit 0
fi

# One build at a time per machine; a second caller waits, then finds the prefix.
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
if [[ -f $prefix/.complete ]]; then
  echo "$prefix"
  exit 0
fi

start=$SECONDS
cat <<MESSAGE
Windows libraries: none cached under $cache for recipe $key.
Building them from Debian's sources with mingw-w64: about 35 minutes on two
idle cores (about 65 CPU-minutes, gRPC half of them), far longer on a busy
machine; once per recipe, later runs take seconds. The prefix is about 55 MB.
MESSAGE

# Fixed paths for the work tree and the staging prefix: ccache then hits across
# recipe changes. The finished prefix is moved to its keyed folder at the end.
work=$cache/work
stage=$cache/stage
rm -rf "$work" "$stage"
mkdir -p "$work/src" "$stage"

step_no=0
step_count=$((${#sources[@]} + 3))
step() {
  step_no=$((step_no + 1))
  printf '[%2d/%d] %-44s (%d min %02d s)\n' "$step_no" "$step_count" "$*" \
    $(((SECONDS - start) / 60)) $(((SECONDS - start) % 60))
}

step "tools and deb-src entry"
"$script_dir/install-deps.sh" >/dev/null
src_list=/etc/apt/sources.list.d/vorla-src.sources
if [[ ! -f $src_list ]]; then
  # The same mirrors as the system's own bookworm entries, for sources.
  cat >"$src_list" <<'EOF'
# Source packages for scripts/windows-deps.sh (the Windows cross build).
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  apt-get update -qq
fi

# Fetched one by one: apt-get unpacks nothing when any of a batch fails.
declare -A dir
for pin in "${sources[@]}"; do
  name=${pin%%=*}
  (cd "$work/src" && apt-get source -qq --only-source "$pin" >"$work/src/$name.log" 2>&1) || {
    cat "$work/src/$name.log" >&2
    echo "cannot fetch the source package $pin; pick a version from: apt-cache showsrc $name" >&2
    exit 1
  }
  version=${pin#*=}
  upstream=${version#*:}
  upstream=${upstream%-*}
  dir[$name]=$work/src/$name-$upstream
  [[ -d ${dir[$name]} ]] || { echo "no ${dir[$name]} after apt-get source $pin" >&2; exit 1; }
done

# ccache, when present, spares a rebuild after a failed step.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=$cache CCACHE_NOHASHDIR=1
fi

# The project's toolchain with the staging prefix searched too.
toolchain=$work/toolchain.cmake
cat >"$toolchain" <<EOF
include($script_dir/../cmake/mingw-w64-x86_64.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR "")
list(PREPEND CMAKE_FIND_ROOT_PATH $stage)
EOF
export PKG_CONFIG_LIBDIR=$stage/lib/pkgconfig PKG_CONFIG_PATH=
opt="-O2 -g0 -DNDEBUG"

licence() {  # licence NAME SOURCE_DIR: Debian's copyright file and upstream's texts
  local to=$stage/share/licenses/$1
  mkdir -p "$to"
  cp "$2/debian/copyright" "$to/copyright"
  find "$2" -maxdepth 1 -type f \( -iname 'LICEN[CS]E*' -o -iname 'COPYING*' \) -exec cp {} "$to/" \;
}

# cmake_lib NAME SOURCE_DIR [CMAKE ARGS...]: configure, build and install.
cmake_lib() {
  local name=$1 source=$2
  shift 2
  local build=$work/build/$name
  cmake -S "$source" -B "$build" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="$opt" -DCMAKE_CXX_FLAGS_RELEASE="$opt" \
    -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_PREFIX_PATH="$stage" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF "${launcher[@]}" "$@" >"$build.log" 2>&1 \
    || { tail -40 "$build.log" >&2; exit 1; }
  { nice -n 10 cmake --build "$build" -j "$jobs" && cmake --install "$build"; } >>"$build.log" 2>&1 \
    || { tail -60 "$build.log" >&2; exit 1; }
  licence "$name" "$source"
}

step "zlib (Debian's mingw build)"
mkdir -p "$stage/lib" "$stage/include" "$stage/share/licenses/zlib"
cp /usr/$target/lib/libz.a "$stage/lib/"
cp /usr/$target/include/zlib.h /usr/$target/include/zconf.h "$stage/include/"
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$stage/share/licenses/zlib/copyright"
# libgit2's pkg-config file requires zlib's, which the mingw package lacks.
mkdir -p "$stage/lib/pkgconfig"
cat >"$stage/lib/pkgconfig/zlib.pc" <<PC
prefix=$stage
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: zlib
Description: zlib compression library
Version: 1.2.13
Libs: -L\${libdir} -lz
Cflags: -I\${includedir}
PC

step "openssl ${dir[openssl]##*-} (libraries only)"
mkdir -p "$work/build/openssl"
(
  cd "$work/build/openssl"
  CC="${launcher:+ccache }$cc" AR=$target-ar RANLIB=$target-ranlib RC=$target-windres \
    "${dir[openssl]}/Configure" mingw64 no-shared no-module no-tests \
    --prefix="$stage" --libdir=lib --openssldir="C:/Program Files/Common Files/SSL" $opt \
    >../openssl.log 2>&1
  nice -n 10 make -j "$jobs" build_libs >>../openssl.log 2>&1
  make install_dev >>../openssl.log 2>&1
) || { tail -40 "$work/build/openssl.log" >&2; exit 1; }
licence openssl "${dir[openssl]}"

step "c-ares ${dir[c-ares]##*-}"
# Debian's security patch uses glibc's INADDRSZ, which mingw lacks.
cmake_lib c-ares "${dir[c-ares]}" -DCARES_STATIC=ON -DCARES_SHARED=OFF -DCARES_BUILD_TOOLS=OFF \
  -DCARES_BUILD_TESTS=OFF -DCMAKE_C_FLAGS="-DINADDRSZ=4"

step "abseil ${dir[abseil]##*-}"
cmake_lib abseil "${dir[abseil]}" -DCMAKE_CXX_STANDARD=17 -DABSL_PROPAGATE_CXX_STD=ON \
  -DABSL_BUILD_TESTING=OFF -DABSL_ENABLE_INSTALL=ON

step "re2 ${dir[re2]##*-} (Unicode tables from unicode-data)"
# The +dfsg source drops the generated tables; Debian's build regenerates them
# from /usr/share/unicode (its patch of unicode.py), and so does this.
(
  cd "${dir[re2]}"
  perl re2/make_perl_groups.pl >re2/perl_groups.cc
  python3 re2/make_unicode_casefold.py >re2/unicode_casefold.cc
  python3 re2/make_unicode_groups.py >re2/unicode_groups.cc
)
cmake_lib re2 "${dir[re2]}" -DRE2_BUILD_TESTING=OFF

step "protobuf ${dir[protobuf]##*-} (libraries only)"
cmake_lib protobuf "${dir[protobuf]}" -Dprotobuf_BUILD_TESTS=OFF -Dprotobuf_BUILD_PROTOC_BINARIES=OFF \
  -Dprotobuf_BUILD_LIBPROTOC=OFF -Dprotobuf_WITH_ZLIB=OFF -Dprotobuf_BUILD_EXAMPLES=OFF

step "grpc ${dir[grpc]##*-} (C++ client only)"
# Left out of the build and the install: the libraries without TLS, ALTS, the
# error details and the code generators' support library; the program uses
# none of them.
python3 - "${dir[grpc]}/CMakeLists.txt" <<'EOF'
import re, sys
path = sys.argv[1]
text = open(path).read()
for t in ["grpc_unsecure", "grpc++_unsecure", "grpc++_alts", "grpc++_error_details", "grpc_plugin_support"]:
    e = re.escape(t)
    text, n = re.subn(r"\nadd_library\(%s\n" % e, "\nadd_library(%s EXCLUDE_FROM_ALL\n" % t, text)
    assert n == 1, t
    text, n = re.subn(r"\n  install\(TARGETS %s EXPORT gRPCTargets\n.*?\n  \)\n" % e, "\n", text, flags=re.S)
    assert n == 1, t
# The core library without xDS (its clients, resolvers, balancers, the RBAC
# filter and the Envoy protocol code, about a third of its sources) and with
# the registry that registers none of it, as the library without TLS has.
start = text.index("\nadd_library(grpc\n")
end = text.index("\n)\n", start)
lines = text[start:end].split("\n")
xds = re.compile(r"src/core/ext/xds/|lb_policy/xds/|resolver/xds/|google_c2p/|filters/rbac/"
                 r"|upbdefs-generated/|upb-generated/envoy/")
kept = [l.replace("grpc_plugin_registry_extra.cc", "grpc_plugin_registry_noextra.cc")
        for l in lines if not xds.search(l)]
assert len(lines) - len(kept) > 200
text = text[:start] + "\n".join(kept) + text[end:]
open(path, "w").write(text)
EOF
cmake_lib grpc "${dir[grpc]}" -DgRPC_INSTALL=ON -DgRPC_BUILD_TESTS=OFF -DgRPC_BUILD_CODEGEN=OFF \
  -DgRPC_BUILD_CSHARP_EXT=OFF -DgRPC_BUILD_GRPC_CPP_PLUGIN=OFF -DgRPC_BUILD_GRPC_CSHARP_PLUGIN=OFF \
  -DgRPC_BUILD_GRPC_NODE_PLUGIN=OFF -DgRPC_BUILD_GRPC_OBJECTIVE_C_PLUGIN=OFF -DgRPC_BUILD_GRPC_PHP_PLUGIN=OFF \
  -DgRPC_BUILD_GRPC_PYTHON_PLUGIN=OFF -DgRPC_BUILD_GRPC_RUBY_PLUGIN=OFF \
  -DgRPC_ZLIB_PROVIDER=package -DgRPC_CARES_PROVIDER=package -DgRPC_RE2_PROVIDER=package \
  -DgRPC_SSL_PROVIDER=package -DgRPC_PROTOBUF_PROVIDER=package -DgRPC_ABSL_PROVIDER=package \
  -DgRPC_BENCHMARK_PROVIDER=none -DgRPC_PROTOBUF_PACKAGE_TYPE=CONFIG \
  -DOPENSSL_ROOT_DIR="$stage" -DOPENSSL_USE_STATIC_LIBS=ON -DZLIB_ROOT="$stage" \
  -DZLIB_LIBRARY="$stage/lib/libz.a" -DZLIB_INCLUDE_DIR="$stage/include" -DCMAKE_CXX_STANDARD=17

step "libssh2 ${dir[libssh2]##*-} (OpenSSL: WinCNG in 1.10 has no ed25519 or ECDSA)"
cmake_lib libssh2 "${dir[libssh2]}" -DCRYPTO_BACKEND=OpenSSL -DOPENSSL_ROOT_DIR="$stage" -DOPENSSL_USE_STATIC_LIBS=ON -DBUILD_EXAMPLES=OFF \
  -DENABLE_ZLIB_COMPRESSION=OFF

step "http-parser ${dir[http-parser]##*-}"
mkdir -p "$work/build/http-parser"
(cd "$work/build/http-parser" && ${launcher:+ccache} $cc $opt -c "${dir[http-parser]}/http_parser.c" \
  -o http_parser.o && $target-ar rcs "$stage/lib/libhttp_parser.a" http_parser.o)
cp "${dir[http-parser]}/http_parser.h" "$stage/include/"
licence http-parser "${dir[http-parser]}"

step "pcre2 ${dir[pcre2]##*-} (8-bit library only)"
cmake_lib pcre2 "${dir[pcre2]}" -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF \
  -DPCRE2_BUILD_PCRE2_32=OFF -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF \
  -DPCRE2_SUPPORT_JIT=OFF -DPCRE2_STATIC_PIC=OFF

step "libgit2 ${dir[libgit2]##*-} (WinHTTP, SSH through libssh2)"
# mingw-w64 has its own winhttp.h and import library: the bundled ones that
# Debian's source leaves out are not needed.
sed -i 's/^\tif(MINGW)$/\tif(FALSE)/' "${dir[libgit2]}/cmake/SelectWinHTTP.cmake"
cmake_lib libgit2 "${dir[libgit2]}" -DBUILD_TESTS=OFF -DBUILD_CLI=OFF -DBUILD_EXAMPLES=OFF \
  -DBUILD_FUZZERS=OFF -DUSE_HTTPS=WinHTTP -DUSE_SHA1=CollisionDetection -DUSE_SSH=ON \
  -DUSE_HTTP_PARSER=system -DREGEX_BACKEND=pcre2 -DUSE_NTLMCLIENT=OFF -DUSE_GSSAPI=OFF \
  -DCMAKE_C_FLAGS=-DPCRE2_STATIC -DUSE_BUNDLED_ZLIB=OFF -DZLIB_LIBRARY="$stage/lib/libz.a" -DZLIB_INCLUDE_DIR="$stage/include"

step "curl ${dir[curl]##*-} (HTTP and HTTPS through Schannel)"
cmake_lib curl "${dir[curl]}" -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DHTTP_ONLY=ON \
  -DCURL_DISABLE_LDAP=ON -DUSE_NGHTTP2=OFF -DBUILD_CURL_EXE=OFF -DCURL_USE_LIBSSH2=OFF \
  -DCURL_USE_LIBPSL=OFF -DUSE_LIBIDN2=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DENABLE_MANUAL=OFF \
  -DCURL_ZLIB=ON -DZLIB_LIBRARY="$stage/lib/libz.a" -DZLIB_INCLUDE_DIR="$stage/include" \
  -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none

step "yaml-cpp ${dir[yaml-cpp]##*-}"
cmake_lib yaml-cpp "${dir[yaml-cpp]}" -DYAML_CPP_BUILD_TESTS=OFF -DYAML_CPP_BUILD_TOOLS=OFF \
  -DYAML_CPP_BUILD_CONTRIB=OFF -DYAML_BUILD_SHARED_LIBS=OFF

step "header-only libraries, runtime licences, finish"
# nlohmann-json and CLI11: the host's headers (their CMake files point at /usr/include).
cp -r /usr/include/nlohmann /usr/include/CLI "$stage/include/"
mkdir -p "$stage/share/licenses/nlohmann-json" "$stage/share/licenses/cli11" \
  "$stage/share/licenses/mingw-w64" "$stage/share/licenses/gcc-runtime"
cp /usr/share/doc/nlohmann-json3-dev/copyright "$stage/share/licenses/nlohmann-json/"
cp /usr/share/doc/libcli11-dev/copyright "$stage/share/licenses/cli11/"
# Linked in by -static: winpthreads and the CRT start-up code, libstdc++ and libgcc.
cp /usr/share/doc/mingw-w64-common/copyright "$stage/share/licenses/mingw-w64/"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/share/licenses/gcc-runtime/"
rm -rf "$stage/share/doc" "$stage/share/man" "$stage/bin"
find "$stage/lib" -name '*.a' -exec $target-strip --strip-debug {} +
# The staging path written into the CMake and pkg-config files becomes the
# prefix's own.
grep -rlIF "$stage" "$stage" | xargs -r sed -i "s|$stage|$prefix|g"
rm -rf "$prefix"
mv "$stage" "$prefix"
rm -rf "$work"
touch "$prefix/.complete"
echo "Windows libraries built in $(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s: $(du -sh "$prefix" | cut -f1)"
echo "$prefix"
exit 0
}
