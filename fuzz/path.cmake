kestrel_fuzzer(path_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/path_fuzzer.cpp LIBS f2_canvas_path f2_canvas_path_testing)
kestrel_fuzzer(text_layout_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/text_layout_fuzzer.cpp LIBS f2_canvas_path)
