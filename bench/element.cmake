kestrel_benchmark(element_tree_bench ${CMAKE_CURRENT_SOURCE_DIR}/element_tree_bench.cpp LIBS f2_element)
