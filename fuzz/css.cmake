kestrel_fuzzer(css_sheet_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/css_sheet_fuzzer.cpp LIBS f2_core_css)
kestrel_fuzzer(css_selector_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/css_selector_fuzzer.cpp LIBS f2_core_css)
kestrel_fuzzer(css_media_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/css_media_fuzzer.cpp LIBS f2_ui_styles f2_core_css)
kestrel_fuzzer(css_nth_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/css_nth_fuzzer.cpp LIBS f2_ui_styles mv_log)
