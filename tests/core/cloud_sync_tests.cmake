# Remote approval against a real PostgreSQL server. A fixture starts a
# throwaway server before these tests and stops it after them; the tests find
# its socket through QUILLNEST_TEST_PG_SOCKET_DIR.
add_executable(cloud_sync_tests
    ${CMAKE_CURRENT_LIST_DIR}/cloud_approval_record_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cloud_sync_manager_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/in_memory_cloud_database.cpp
    ${CMAKE_CURRENT_LIST_DIR}/postgres_cloud_sync_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/postgres_test_database.cpp
    ${CMAKE_CURRENT_LIST_DIR}/quillnest_remote_test.cpp
)
target_link_libraries(cloud_sync_tests PRIVATE
    quillnest_flags quillnest_cloud quillnest_platform quillnest_test_support quillnest_qt_core_test_main
    Qt6::Network Qt6::Test)
target_compile_definitions(cloud_sync_tests PRIVATE
    QUILLNEST_REMOTE_PROGRAM="$<TARGET_FILE:quillnest-remote>")
add_dependencies(cloud_sync_tests quillnest-remote)

# Short and fixed, because a Unix socket path may not exceed 107 bytes.
string(MD5 build_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${build_hash}" 0 12 build_hash)
set(cloud_postgres_dir "/tmp/quillnest-pg-${build_hash}")

add_test(NAME cloud_postgres_start COMMAND ${CMAKE_CURRENT_LIST_DIR}/postgres_server.sh start ${cloud_postgres_dir})
add_test(NAME cloud_postgres_stop COMMAND ${CMAKE_CURRENT_LIST_DIR}/postgres_server.sh stop ${cloud_postgres_dir})
set_tests_properties(cloud_postgres_start PROPERTIES FIXTURES_SETUP cloud_postgres)
set_tests_properties(cloud_postgres_stop PROPERTIES FIXTURES_CLEANUP cloud_postgres)

gtest_discover_tests(cloud_sync_tests DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES
        FIXTURES_REQUIRED cloud_postgres
        ENVIRONMENT "QUILLNEST_TEST_PG_SOCKET_DIR=${cloud_postgres_dir}")
