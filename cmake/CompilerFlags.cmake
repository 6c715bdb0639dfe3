# One place for the flags every target of the project builds with.
add_library(quillnest_flags INTERFACE)
target_compile_features(quillnest_flags INTERFACE cxx_std_20)
target_compile_options(quillnest_flags INTERFACE -Wall -Wextra -Wpedantic)
target_compile_definitions(quillnest_flags INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CONTEXTLESS_CONNECT
    $<$<CONFIG:Debug>:_GLIBCXX_ASSERTIONS>)

if(DEFINED ENV{CI})
    target_compile_options(quillnest_flags INTERFACE -Werror)
    target_compile_definitions(quillnest_flags INTERFACE _GLIBCXX_ASSERTIONS)
endif()
