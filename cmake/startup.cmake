# Start-up cost of the program. Every command pays the dynamic loader's work for
# each shared library (page faults and relocations dominate), so on Linux the
# program links the libraries that Debian ships as static archives (gRPC, absl,
# protobuf, yaml-cpp, libgit2, curl, OpenSSL and their helpers) statically;
# curl's LDAP, RTMP and GSS-API libraries have no archives and pull in twenty
# more shared ones; the program never uses them, so small stand-ins replace them.
# libsecret is not linked at all: it is loaded when credentials are first used.
# Only the program is linked this way: the tests and the simulator keep the
# shared libraries, which link faster. VORLA_STATIC_DEPS=OFF gives the fully
# dynamic program for distributions that want it.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT VORLA_SANITIZE AND NOT VORLA_TSAN)
  set(VORLA_STATIC_DEPS_DEFAULT ON)
else()
  set(VORLA_STATIC_DEPS_DEFAULT OFF)
endif()
option(VORLA_STATIC_DEPS "Link the program's libraries statically where archives exist (Linux)"
       ${VORLA_STATIC_DEPS_DEFAULT})

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # Fewer relocations, no dependency on a library the program never calls.
  target_link_options(vorlasdk PRIVATE LINKER:-O1 LINKER:--as-needed LINKER:--hash-style=gnu)
  # Relative relocations packed into a bitmap: the loader reads a few kilobytes
  # instead of about a megabyte. The linker packs them only when the C library
  # it links against can read them (glibc 2.36 and later).
  include(CheckLinkerFlag)
  check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" VORLA_LINKER_PACKS_RELOCS)
  if(VORLA_LINKER_PACKS_RELOCS)
    target_link_options(vorlasdk PRIVATE LINKER:-z,pack-relative-relocs)
  endif()
endif()

if(VORLA_STATIC_DEPS)
  if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    message(FATAL_ERROR "VORLA_STATIC_DEPS is available on Linux only")
  endif()
  # The full static link order of every library, as pkg-config gives it.
  pkg_check_modules(VORLA_LINKED REQUIRED grpc++ protobuf yaml-cpp libgit2 libcurl openssl)
  set(vorla_static_archives "")
  set(vorla_shared_rest "")
  # Private dependencies of archives that their pkg-config files leave out.
  foreach(lib IN LISTS VORLA_LINKED_STATIC_LIBRARIES ITEMS brotlicommon unistring)
    # Stood in for by src/net/curl_unused_protocols.cpp (the program speaks
    # HTTP and HTTPS only).
    if(lib MATCHES "^(ldap|lber|rtmp|gssapi_krb5)$")
      continue()
    endif()
    if(lib MATCHES "^(dl|rt|m|pthread|atomic|c)$")
      list(APPEND vorla_shared_rest ${lib})
      continue()
    endif()
    find_library(VORLA_ARCHIVE_${lib} NAMES lib${lib}.a NO_CACHE)
    find_library(VORLA_SHARED_${lib} NAMES ${lib} NO_CACHE)
    if(VORLA_ARCHIVE_${lib})
      list(APPEND vorla_static_archives ${VORLA_ARCHIVE_${lib}})
    elseif(VORLA_SHARED_${lib})
      list(APPEND vorla_shared_rest ${VORLA_SHARED_${lib}})
    else()
      # Only the runtime library is installed (its -dev package is not needed
      # otherwise): link the versioned file the dynamic loader will load.
      file(GLOB vorla_runtime_${lib} /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/lib${lib}.so.[0-9]*
           /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/lib${lib}-*.so.[0-9]*)
      if(NOT vorla_runtime_${lib})
        message(FATAL_ERROR "VORLA_STATIC_DEPS: no library ${lib} (set VORLA_STATIC_DEPS=OFF)")
      endif()
      list(SORT vorla_runtime_${lib})
      list(GET vorla_runtime_${lib} 0 vorla_runtime_first)
      list(APPEND vorla_shared_rest ${vorla_runtime_first})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES vorla_static_archives)
  list(REMOVE_DUPLICATES vorla_shared_rest)
  # The archives come right after the program's own code (the generated protocol
  # code included), so they define every symbol before the shared copies on the
  # rest of the line are reached; with --as-needed those shared copies are then
  # left out, and no library is linked twice.
  target_sources(vorlasdk PRIVATE src/net/curl_unused_protocols.cpp)
  target_link_libraries(vorlasdk PRIVATE vorla vorla_pb
    "-Wl,--start-group" ${vorla_static_archives} "-Wl,--end-group" ${vorla_shared_rest})
  # The C++ runtime too: two shared libraries fewer to map and relocate.
  target_link_options(vorlasdk PRIVATE -static-libstdc++ -static-libgcc)
  message(STATUS "vorlasdk links statically: ${vorla_static_archives}")
endif()
