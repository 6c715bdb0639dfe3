# The application state: ties the watcher, the store, the transcripts, the
# cloud, owner authentication, notifications and the installer together.
add_library(quillnest_state STATIC
    ${CMAKE_CURRENT_LIST_DIR}/app_state.cpp
    ${CMAKE_CURRENT_LIST_DIR}/request_notification.cpp
)
target_include_directories(quillnest_state PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(quillnest_state
    PUBLIC quillnest_core quillnest_cloud quillnest_sessions quillnest_install quillnest_auth_platform
           quillnest_notify_platform Qt6::Core
    PRIVATE quillnest_flags)
