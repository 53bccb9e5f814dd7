kestrel_fuzzer(webm_container_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/webm_container_fuzzer.cpp LIBS f2_media)
kestrel_fuzzer(gif_decoder_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/gif_decoder_fuzzer.cpp LIBS f2_media)
kestrel_fuzzer(http_stream_events_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/http_stream_events_fuzzer.cpp LIBS f2_media f2_media_testing)
