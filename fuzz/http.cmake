kestrel_fuzzer(http_url_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/http_url_fuzzer.cpp LIBS f2_http)
kestrel_fuzzer(cookie_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/cookie_fuzzer.cpp LIBS f2_http)
kestrel_fuzzer(http_cache_index_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/http_cache_index_fuzzer.cpp LIBS f2_http)
# The index is parsed here too, with the same RapidJSON exemption as the cache itself.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/http_cache_index_fuzzer.cpp PROPERTIES COMPILE_OPTIONS -fno-sanitize=pointer-overflow)
