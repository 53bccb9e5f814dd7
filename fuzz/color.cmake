kestrel_fuzzer(color_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/color_fuzzer.cpp LIBS f2_core_css mv_log)
kestrel_fuzzer(css_value_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/css_value_fuzzer.cpp LIBS f2_core_css f2_renderer mv_log)
