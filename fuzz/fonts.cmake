kestrel_fuzzer(font_face_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/font_face_fuzzer.cpp LIBS f2_fonts)
kestrel_fuzzer(font_shape_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/font_shape_fuzzer.cpp LIBS f2_fonts f2_fonts_testing f2_renderer_testing)
kestrel_fuzzer(thai_cutter_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/thai_cutter_fuzzer.cpp LIBS f2_fonts)
kestrel_fuzzer(font_config_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/font_config_fuzzer.cpp LIBS f2_fonts f2_fonts_testing f2_renderer_testing)
