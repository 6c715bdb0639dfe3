# The remote-decision poll against a throwaway PostgreSQL server it starts itself.
if(QUILLNEST_BUILD_APP)
    find_package(benchmark REQUIRED)
    add_executable(cloud_poll_benchmark ${CMAKE_CURRENT_LIST_DIR}/cloud_poll_benchmark.cpp)
    target_link_libraries(cloud_poll_benchmark PRIVATE
        quillnest_flags quillnest_core quillnest_platform benchmark::benchmark)
    target_compile_definitions(cloud_poll_benchmark PRIVATE
        QUILLNEST_POSTGRES_SERVER_SCRIPT="${CMAKE_SOURCE_DIR}/tests/support/postgres_server.sh")
endif()
