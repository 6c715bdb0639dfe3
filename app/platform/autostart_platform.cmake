# Start at login: a desktop entry in the XDG autostart folder.
add_library(quillnest_autostart_platform STATIC ${CMAKE_CURRENT_LIST_DIR}/xdg_autostart.cpp)
target_link_libraries(quillnest_autostart_platform
    PUBLIC quillnest_include_root Qt6::Core
    PRIVATE quillnest_flags tandrel_shared)
