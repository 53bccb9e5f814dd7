kestrel_fuzzer(gl_version_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/gl_version_fuzzer.cpp LIBS gl_device)
kestrel_fuzzer(gl_range_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/gl_range_fuzzer.cpp LIBS gl_device)
