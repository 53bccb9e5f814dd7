kestrel_fuzzer(path_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/path_fuzzer.cpp LIBS f2_canvas_path f2_canvas_path_testing)
