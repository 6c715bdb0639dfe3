# Desktop notifications over D-Bus.
add_library(quillnest_notify_platform STATIC dbus_notifier.cpp)
target_include_directories(quillnest_notify_platform PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quillnest_notify_platform PUBLIC Qt6::Core Qt6::DBus PRIVATE quillnest_flags)
