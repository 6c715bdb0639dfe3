# One running application per user, through a local socket.
add_library(quillnest_instance_platform STATIC ${CMAKE_CURRENT_LIST_DIR}/single_instance.cpp)
target_link_libraries(quillnest_instance_platform PUBLIC quillnest_include_root Qt6::Core Qt6::Network PRIVATE quillnest_flags)
