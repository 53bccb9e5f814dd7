kestrel_fuzzer(http_header_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/http_header_fuzzer.cpp LIBS f2_http_curl)
