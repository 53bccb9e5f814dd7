# Local sockets and the update link: update-protocol frames and the loopback HTTP listener.
kestrel_fuzzer(update_frame_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/update_frame_fuzzer.cpp LIBS updater_protocol)
kestrel_fuzzer(listener_request_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/listener_request_fuzzer.cpp LIBS mv_network)
