#The dialog that asks for the account password during owner authentication.
add_library(quillnest_password_dialog STATIC ${CMAKE_CURRENT_LIST_DIR} / password_dialog.cpp)
    target_link_libraries(quillnest_password_dialog PUBLIC quillnest_include_root Qt6::Widgets quillnest_auth_platform
                              PRIVATE quillnest_flags)
