# Desktop notifications over D-Bus.
add_library(quillnest_notify_platform STATIC dbus_notifier.cpp)
target_link_libraries(quillnest_notify_platform PUBLIC quillnest_include_root Qt6::Core Qt6::DBus PRIVATE quillnest_flags)
