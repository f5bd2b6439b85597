# The Windows cross build with Debian's mingw-w64 (cmake/mingw-w64-x86_64.cmake):
# every source of src/ whose includes reach no library that Debian has no mingw
# build of (gRPC and the generated protocol code, curl, libgit2, libssh2,
# OpenSSL, yaml-cpp), and the Windows unit tests, which scripts/test.sh runs
# under wine. CLI11 and nlohmann-json are header-only: the host's copies serve.
# The full program is built natively on Windows (CMakePresets.json).

# Whether a file of src/ includes, itself or through the project's headers, a
# header of one of those libraries. Results are kept per file.
set(vorla_foreign_include "^#include [<\"](grpcpp/|curl/|git2|libssh2|openssl/|yaml-cpp/|pb/|libsecret/)")
function(vorla_reaches_foreign file result)
  get_property(known GLOBAL PROPERTY "vorla_foreign:${file}" SET)
  if(known)
    get_property(value GLOBAL PROPERTY "vorla_foreign:${file}")
    set(${result} ${value} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY "vorla_foreign:${file}" OFF)  # an include cycle ends here
  file(STRINGS ${file} includes REGEX "^#include ")
  set(value OFF)
  foreach(line IN LISTS includes)
    if(line MATCHES "${vorla_foreign_include}")
      set(value ON)
    elseif(line MATCHES "^#include \"([^\"]+)\"" AND EXISTS ${CMAKE_SOURCE_DIR}/src/${CMAKE_MATCH_1})
      vorla_reaches_foreign(${CMAKE_SOURCE_DIR}/src/${CMAKE_MATCH_1} value)
    endif()
    if(value)
      break()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY "vorla_foreign:${file}" ${value})
  set(${result} ${value} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE vorla_all_sources CONFIGURE_DEPENDS src/*.cpp)
list(FILTER vorla_all_sources EXCLUDE REGEX "src/app/main\\.cpp$|_(posix|macos|linux)\\.cpp$")
list(FILTER vorla_all_sources EXCLUDE REGEX "src/net/curl_unused_protocols\\.cpp$")  # Linux static link only
set(VORLA_SOURCES "")
set(vorla_left_out "")
foreach(source IN LISTS vorla_all_sources)
  vorla_reaches_foreign(${source} foreign)
  if(foreign)
    list(APPEND vorla_left_out ${source})
  else()
    list(APPEND VORLA_SOURCES ${source})
  endif()
endforeach()
list(LENGTH VORLA_SOURCES vorla_built)
list(LENGTH vorla_left_out vorla_skipped)
message(STATUS "Windows cross build: ${vorla_built} sources; ${vorla_skipped} need libraries mingw lacks")

# The host's header-only libraries, seen through a folder of their own (the
# host's /usr/include as a whole would hide mingw's C library).
set(vorla_host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${vorla_host_headers})
foreach(dir nlohmann CLI)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "no /usr/include/${dir}: install nlohmann-json3-dev and libcli11-dev")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${vorla_host_headers}/${dir} SYMBOLIC)
endforeach()

add_library(vorla STATIC ${VORLA_SOURCES})
target_include_directories(vorla PUBLIC src)
target_include_directories(vorla SYSTEM PUBLIC ${vorla_host_headers})
target_compile_definitions(vorla PUBLIC NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00)
target_compile_options(vorla PRIVATE ${VORLA_WARNINGS})
target_link_libraries(vorla PUBLIC ws2_32 iphlpapi advapi32 crypt32)
# Self-contained executables: wine (and a Windows machine) needs no mingw DLL.
target_link_options(vorla INTERFACE -static)

if(VORLA_TESTS)
  # GoogleTest from the sources Debian ships.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  enable_testing()
  include(tests/windows_tests.cmake)
endif()
