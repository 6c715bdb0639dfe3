# The application state end to end: the real hook as a child process, real
# inotify, SQLite, PAM with a test configuration and the test PostgreSQL server.
add_executable(app_state_tests
    ${CMAKE_CURRENT_LIST_DIR}/app_state_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_state_notification_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_state_remote_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_state_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/in_memory_cloud_database.cpp
    ${CMAKE_CURRENT_LIST_DIR}/postgres_test_database.cpp
    ${CMAKE_SOURCE_DIR}/tests/hook/hook_process.cpp
    ${CMAKE_SOURCE_DIR}/tests/platform/fake_notification_server.cpp
)
target_include_directories(app_state_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/hook ${CMAKE_SOURCE_DIR}/tests/platform)
target_link_libraries(app_state_tests PRIVATE
    quillnest_flags quillnest_state quillnest_test_support quillnest_qt_test_support quillnest_qt_core_test_main Qt6::Test)
target_compile_definitions(app_state_tests PRIVATE
    TANDREL_HOOK_PATH="$<TARGET_FILE:tandrel-hook>"
    QUILLNEST_REMOTE_PROGRAM="$<TARGET_FILE:quillnest-remote>"
    QUILLNEST_TEST_DATA_DIR="${QUILLNEST_TEST_DATA_DIR}")
add_dependencies(app_state_tests tandrel-hook quillnest-remote)
gtest_discover_tests(app_state_tests DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES
        FIXTURES_REQUIRED cloud_postgres
        ENVIRONMENT "QUILLNEST_TEST_PG_SOCKET_DIR=${cloud_postgres_dir}")
