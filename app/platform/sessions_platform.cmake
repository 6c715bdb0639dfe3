# Platform facilities of the sessions: the live-agent probe, system tools run
# under a watchdog, and the terminals that resume and reveal sessions.
add_library(quillnest_sessions_platform STATIC
    ${CMAKE_CURRENT_LIST_DIR}/linux_terminal_launcher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/live_agent_probe.cpp
    ${CMAKE_CURRENT_LIST_DIR}/proc_live_agent_probe.cpp
    ${CMAKE_CURRENT_LIST_DIR}/proc_process.cpp
    ${CMAKE_CURRENT_LIST_DIR}/terminal_device.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tmux_pane_reveal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tool_live_agent_probe.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tool_runner.cpp
    ${CMAKE_CURRENT_LIST_DIR}/x11_window_reveal.cpp
)
target_link_libraries(quillnest_sessions_platform PUBLIC quillnest_include_root Qt6::Core PRIVATE quillnest_flags)
