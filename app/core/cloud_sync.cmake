# Remote approval: mirrors requests into the cloud database and reads back
# the decisions made on other devices.
add_library(quillnest_cloud STATIC
    ${CMAKE_CURRENT_LIST_DIR}/cloud_approval_record.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cloud_sync_manager.cpp
)
target_include_directories(quillnest_cloud PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(quillnest_cloud
    PUBLIC quillnest_core quillnest_platform tandrel_shared Qt6::Core
    PRIVATE quillnest_flags)
