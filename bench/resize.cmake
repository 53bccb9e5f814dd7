kestrel_benchmark(resize_bench ${CMAKE_CURRENT_SOURCE_DIR}/resize_bench.cpp LIBS f2_imageresizing)
