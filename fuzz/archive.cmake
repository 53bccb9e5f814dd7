kestrel_fuzzer(archive_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/archive_fuzzer.cpp LIBS mv_data)
kestrel_fuzzer(config_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/config_fuzzer.cpp LIBS mv_utils)
kestrel_fuzzer(translation_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/translation_fuzzer.cpp LIBS mv_utils)
