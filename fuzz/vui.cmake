kestrel_fuzzer(vui_parser_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/vui_parser_fuzzer.cpp LIBS f2_ui)
kestrel_fuzzer(vui_builder_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/vui_builder_fuzzer.cpp LIBS f2_ui)
