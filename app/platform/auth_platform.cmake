# Owner authentication: the interface the application asks, and its Linux-PAM
# implementation with the password asked through a prompt interface.
pkg_check_modules(PAM REQUIRED IMPORTED_TARGET pam)

add_library(quillnest_auth_platform STATIC
    ${CMAKE_CURRENT_LIST_DIR}/owner_authenticator.h
    ${CMAKE_CURRENT_LIST_DIR}/password_prompt.h
    ${CMAKE_CURRENT_LIST_DIR}/secret_memory.h
    ${CMAKE_CURRENT_LIST_DIR}/pam_owner_authenticator.cpp
)
target_link_libraries(quillnest_auth_platform
    PUBLIC quillnest_include_root Qt6::Core
    PRIVATE quillnest_flags Qt6::Concurrent PkgConfig::PAM)
