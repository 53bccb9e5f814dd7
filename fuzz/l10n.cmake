kestrel_fuzzer(format_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/format_fuzzer.cpp LIBS f2_l10n)
