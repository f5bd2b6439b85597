# The unit tests that run on Windows: in the cross build under wine (scripts/
# test.sh), in the Windows build natively. The files under unit/ are shared with
# the Linux suite; windows/ holds what only Windows has (the Credential Manager,
# command-line quoting, share modes).
set(vorla_windows_test_sources
  ${CMAKE_SOURCE_DIR}/tests/unit/atomic_file_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/unit/base64_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/unit/content_sniff_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/unit/console_key_decoder_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/unit/display_width_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/unit/download_table_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/unit/dotenv_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/unit/escape_codes_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/unit/home_dir_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/unit/http_request_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/unit/log_line_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/unit/logga_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/unit/prompt_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/unit/select_list_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/windows/child_process_win32_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/windows/credential_manager_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/windows/download_server_win32_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/windows/socket_watch_win32_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/windows/system_certificates_win32_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/windows/tcp_poller_win32_test.cpp)
set(vorla_windows_support_sources
  ${CMAKE_SOURCE_DIR}/tests/support/console_capture.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/env_override.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/manual_ticks.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/temp_home.cpp)

# Prints its arguments and environment: the child of the child-process tests.
add_executable(vorla_echo_child ${CMAKE_SOURCE_DIR}/tests/windows/echo_child.cpp)
target_compile_options(vorla_echo_child PRIVATE ${VORLA_WARNINGS})
target_link_options(vorla_echo_child PRIVATE "$<$<CXX_COMPILER_ID:GNU>:-municode;-static>")

add_executable(vorla_windows_tests ${vorla_windows_test_sources} ${vorla_windows_support_sources})
target_include_directories(vorla_windows_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_options(vorla_windows_tests PRIVATE ${VORLA_WARNINGS})
target_compile_definitions(vorla_windows_tests PRIVATE
  VORLA_ECHO_CHILD="$<TARGET_FILE_NAME:vorla_echo_child>")
target_link_libraries(vorla_windows_tests PRIVATE vorla GTest::gtest GTest::gtest_main)
add_dependencies(vorla_windows_tests vorla_echo_child)
# One process for the whole binary: under wine each start costs a second. Brief
# output: the failures, the skipped tests with their reasons, and the counts.
add_test(NAME WindowsUnitTests COMMAND vorla_windows_tests --gtest_brief=1)
set_tests_properties(WindowsUnitTests PROPERTIES TIMEOUT 300)
