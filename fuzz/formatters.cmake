kestrel_fuzzer(translation_file_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/translation_file_fuzzer.cpp LIBS f2_l10n)
kestrel_fuzzer(format_pattern_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/format_pattern_fuzzer.cpp LIBS f2_l10n)
