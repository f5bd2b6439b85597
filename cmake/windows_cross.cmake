# The Windows cross build with Debian's mingw-w64 (cmake/mingw-w64-x86_64.cmake):
# the whole program, linked statically with the libraries that
# scripts/windows-deps.sh cross-builds from Debian's sources into a prefix of
# their own, and the Windows unit tests, which run under wine. The code
# generators are the host's protoc and grpc_cpp_plugin (the same versions).
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DVORLA_WINDOWS_DEPS=$(scripts/windows-deps.sh | tail -n 1)
# scripts/build-windows.sh does all of it and makes vorlasdk.zip.
set(VORLA_WINDOWS_DEPS "" CACHE PATH "Prefix of the Windows libraries (the last line of scripts/windows-deps.sh)")
if(NOT EXISTS "${VORLA_WINDOWS_DEPS}/.complete")
  message(FATAL_ERROR "The Windows cross build needs its libraries: "
    "-DVORLA_WINDOWS_DEPS=$(scripts/windows-deps.sh | tail -n 1), or scripts/build-windows.sh")
endif()
# Another prefix (another recipe of the libraries): what was found in the old one is forgotten.
if(DEFINED CACHE{vorla_windows_deps_used} AND NOT vorla_windows_deps_used STREQUAL VORLA_WINDOWS_DEPS)
  get_cmake_property(vorla_cached CACHE_VARIABLES)
  foreach(name IN LISTS vorla_cached)
    string(FIND "${${name}}" "${vorla_windows_deps_used}" at)
    if(at GREATER_EQUAL 0 OR name MATCHES "^__pkg_config_checked_")
      unset(${name} CACHE)
    endif()
  endforeach()
endif()
set(vorla_windows_deps_used ${VORLA_WINDOWS_DEPS} CACHE INTERNAL "")
list(PREPEND CMAKE_FIND_ROOT_PATH ${VORLA_WINDOWS_DEPS})
list(PREPEND CMAKE_PREFIX_PATH ${VORLA_WINDOWS_DEPS})
set(ENV{PKG_CONFIG_LIBDIR} ${VORLA_WINDOWS_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Static archives only: the program needs no DLL beyond Windows' own.
set(OPENSSL_ROOT_DIR ${VORLA_WINDOWS_DEPS})
set(OPENSSL_USE_STATIC_LIBS TRUE)
set(ZLIB_LIBRARY ${VORLA_WINDOWS_DEPS}/lib/libz.a CACHE FILEPATH "")
set(ZLIB_INCLUDE_DIR ${VORLA_WINDOWS_DEPS}/include CACHE PATH "")

# The host's code generators.
find_program(VORLA_PROTOC protoc REQUIRED NO_CMAKE_FIND_ROOT_PATH)
find_program(VORLA_GRPC_CPP_PLUGIN grpc_cpp_plugin REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(Protobuf_PROTOC_EXECUTABLE ${VORLA_PROTOC} CACHE FILEPATH "")
add_executable(gRPC::grpc_cpp_plugin IMPORTED)
set_target_properties(gRPC::grpc_cpp_plugin PROPERTIES IMPORTED_LOCATION ${VORLA_GRPC_CPP_PLUGIN})

# The header-only libraries the prefix holds, as the program's CMake asks for them.
foreach(package IN ITEMS nlohmann_json CLI11)
  set(config_dir ${CMAKE_BINARY_DIR}/cross-config/${package})
  string(REPLACE "CLI11" "CLI11::CLI11" target ${package})
  string(REPLACE "nlohmann_json" "nlohmann_json::nlohmann_json" target ${target})
  file(WRITE ${config_dir}/${package}Config.cmake
    "if(NOT TARGET ${target})\n"
    "  add_library(${target} INTERFACE IMPORTED)\n"
    "  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${VORLA_WINDOWS_DEPS}/include)\n"
    "endif()\n")
  set(${package}_DIR ${config_dir} CACHE PATH "" FORCE)
endforeach()

# libgit2 and libssh2 with their own static dependencies (WinHTTP, pcre2,
# http-parser, zlib, bcrypt, ...), as pkg-config gives them.
function(vorla_static_pkg target module)
  pkg_check_modules(vorla_${target} REQUIRED ${module})
  add_library(${target} INTERFACE)
  target_include_directories(${target} SYSTEM INTERFACE ${vorla_${target}_STATIC_INCLUDE_DIRS})
  target_link_directories(${target} INTERFACE ${vorla_${target}_STATIC_LIBRARY_DIRS})
  target_link_libraries(${target} INTERFACE ${vorla_${target}_STATIC_LIBRARIES})
endfunction()
macro(vorla_windows_cross_libraries)
  vorla_static_pkg(vorla_libgit2 libgit2)
  vorla_static_pkg(vorla_libssh2 libssh2)
  set(VORLA_LIBGIT2 vorla_libgit2)
  set(VORLA_LIBSSH2 vorla_libssh2)
  if(NOT TARGET yaml-cpp::yaml-cpp)
    add_library(yaml-cpp::yaml-cpp ALIAS yaml-cpp)
  endif()
endmacro()

# GoogleTest from the sources Debian ships, built for Windows.
macro(vorla_windows_cross_gtest)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endmacro()
