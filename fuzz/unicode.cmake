kestrel_fuzzer(utf8_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/utf8_fuzzer.cpp LIBS mv_unicode)
kestrel_fuzzer(ico_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/ico_fuzzer.cpp LIBS mv_utils)
