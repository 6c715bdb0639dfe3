# The desktop around the application: links, the file manager, the clipboard.
add_library(quillnest_workspace_platform STATIC ${CMAKE_CURRENT_LIST_DIR}/linux_workspace.cpp)
target_link_libraries(quillnest_workspace_platform
    PUBLIC quillnest_include_root Qt6::Gui Qt6::DBus
    PRIVATE quillnest_flags)
