# Platform facilities of the usage limits: the agent's stored login, the
# application's own keychain item and a clock that runs on through suspend.
find_package(Qt6Keychain REQUIRED)

add_library(quillnest_usage_platform STATIC
    ${CMAKE_CURRENT_LIST_DIR}/agent_credentials.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux_agent_credentials.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux_continuous_clock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mac_agent_credentials.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt_keychain_secret_store.cpp
)
target_link_libraries(quillnest_usage_platform
    PUBLIC quillnest_include_root Qt6::Core
    PRIVATE quillnest_flags tandrel_shared Qt6Keychain::Qt6Keychain)
