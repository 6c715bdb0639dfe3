# quillnest-web: first page load, one API decision and the idle process,
# against a throwaway PostgreSQL server it starts itself.
if(QUILLNEST_BUILD_APP)
    find_package(benchmark REQUIRED)
    add_executable(web_benchmark ${CMAKE_CURRENT_LIST_DIR}/web_benchmark.cpp)
    target_link_libraries(web_benchmark PRIVATE
        quillnest_flags quillnest_web_service PkgConfig::HTTPLIB benchmark::benchmark)
    target_compile_definitions(web_benchmark PRIVATE
        QUILLNEST_POSTGRES_SERVER_SCRIPT="${CMAKE_SOURCE_DIR}/tests/support/postgres_server.sh"
        QUILLNEST_WEB_PROGRAM="$<TARGET_FILE:quillnest-web>")
    add_dependencies(web_benchmark quillnest-web)
endif()
