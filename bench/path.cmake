kestrel_benchmark(path_bench ${CMAKE_CURRENT_SOURCE_DIR}/path_bench.cpp
                  LIBS f2_canvas_path Kestrel::polyclipping Kestrel::glu)
