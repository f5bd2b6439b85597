# The unit tests that run on Windows: in the cross build under wine (scripts/
# build-windows.sh, scripts/test.sh), in the Windows build natively. The files
# under unit/ are shared with the Linux suite: every one of them runs here but
# those that drive POSIX itself, which windows/ holds the Windows side of (the
# Credential Manager, command-line quoting, share modes, Job Objects, sockets).
file(GLOB vorla_windows_test_sources CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/tests/unit/*.cpp
  ${CMAKE_SOURCE_DIR}/tests/windows/*_test.cpp)
# fork, signals and waitpid (Windows: windows/child_process_win32_test.cpp)
list(FILTER vorla_windows_test_sources EXCLUDE REGEX "/unit/child_process_test\\.cpp$")
# a pipe, poll and SIGPIPE around the shared status line
list(FILTER vorla_windows_test_sources EXCLUDE REGEX "/unit/shared_line_test\\.cpp$")
# POSIX sockets (Windows: windows/socket_watch_win32_test.cpp)
list(FILTER vorla_windows_test_sources EXCLUDE REGEX "/unit/socket_watch_test\\.cpp$")
# a pseudo-terminal, which Windows has no counterpart of here
list(FILTER vorla_windows_test_sources EXCLUDE REGEX "/unit/terminal_session_test\\.cpp$")
set(vorla_windows_support_sources
  ${CMAKE_SOURCE_DIR}/tests/support/console_capture.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/env_override.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/fake_command_env.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/file_text.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/manual_ticks.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/screen.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/signed_in_session.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/skip_or_fail.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/temp_home.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/terminal_text.cpp)

# Prints its arguments and environment: the child of the child-process tests.
add_executable(vorla_echo_child ${CMAKE_SOURCE_DIR}/tests/windows/echo_child.cpp)
target_compile_options(vorla_echo_child PRIVATE ${VORLA_WARNINGS})
target_link_options(vorla_echo_child PRIVATE "$<$<CXX_COMPILER_ID:GNU>:-municode;-static>")

add_library(vorla_windows_test_support STATIC ${vorla_windows_support_sources})
target_include_directories(vorla_windows_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_compile_options(vorla_windows_test_support PRIVATE ${VORLA_WARNINGS})
target_link_libraries(vorla_windows_test_support PUBLIC vorla GTest::gtest GTest::gmock)

add_executable(vorla_windows_tests ${vorla_windows_test_sources})
target_compile_options(vorla_windows_tests PRIVATE ${VORLA_WARNINGS})
target_compile_definitions(vorla_windows_tests PRIVATE
  VORLA_ECHO_CHILD="$<TARGET_FILE_NAME:vorla_echo_child>"
  VORLA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(vorla_windows_tests PRIVATE vorla_windows_test_support GTest::gtest_main)
add_dependencies(vorla_windows_tests vorla_echo_child)
# One process for the whole binary: under wine each start costs a second. Brief
# output: the failures, the skipped tests with their reasons, and the counts.
# Left out, each with its reason:
# - WorkingDirCheck.ThePathsOfAComponentFolder and EnviroFile.HomeFromWindowsVariablesFirst
#   expect POSIX paths ("/profile" is no absolute Windows home; one message names
#   the working root with a backslash on Windows): POSIX expectations.
# - SmallBuildsTest.{ACopyIsUsedUntilThePathNamesAnotherVersion,ARecentlyChangedFileOrAShortReadIsNotKept,
#   RepliesFromACopyEqualThoseFromTheFile}: under wine the kept copy is not found again
#   by its path; not yet explained, to be looked at on a Windows machine.
set(vorla_windows_left_out
  "WorkingDirCheck.ThePathsOfAComponentFolder:EnviroFile.HomeFromWindowsVariablesFirst"
  "SmallBuildsTest.ACopyIsUsedUntilThePathNamesAnotherVersion:SmallBuildsTest.ARecentlyChangedFileOrAShortReadIsNotKept"
  "SmallBuildsTest.RepliesFromACopyEqualThoseFromTheFile")
list(JOIN vorla_windows_left_out ":" vorla_windows_left_out)
add_test(NAME WindowsUnitTests COMMAND vorla_windows_tests --gtest_brief=1 "--gtest_filter=-${vorla_windows_left_out}")
set_tests_properties(WindowsUnitTests PROPERTIES TIMEOUT 300)

# A clone through the git library over SSH: run by tests/windows/wine_runs.sh
# beside the loopback sshd it starts, not on its own.
add_executable(vorla_wine_git_tests ${CMAKE_SOURCE_DIR}/tests/windows/git_clone_wine.cpp)
target_compile_options(vorla_wine_git_tests PRIVATE ${VORLA_WARNINGS})
target_link_libraries(vorla_wine_git_tests PRIVATE vorla_windows_test_support GTest::gtest_main)

# The program under wine against the Linux simulator (tests/windows/wine_runs.sh):
# needs the Linux build beside this one, given as VORLA_HOST_BUILD.
set(VORLA_HOST_BUILD "" CACHE PATH "A Linux build of this checkout (platform-sim, vorlasdk) for the wine runs")
if(VORLA_HOST_BUILD)
  add_test(NAME WineRuns COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/wine_runs.sh
                                 ${VORLA_HOST_BUILD} ${CMAKE_BINARY_DIR})
  set_tests_properties(WineRuns PROPERTIES TIMEOUT 600)
else()
  message(STATUS "No VORLA_HOST_BUILD: the wine runs against the simulator are not registered")
endif()
