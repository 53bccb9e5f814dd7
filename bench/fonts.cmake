kestrel_benchmark(font_bench ${CMAKE_CURRENT_SOURCE_DIR}/font_bench.cpp LIBS f2_fonts f2_fonts_testing f2_renderer_testing)
