kestrel_benchmark(image_decode_bench ${CMAKE_CURRENT_SOURCE_DIR}/image_decode_bench.cpp
                  LIBS f2_textures Kestrel::lodepng Kestrel::jpeg Kestrel::webp)
kestrel_benchmark(bc7_bench ${CMAKE_CURRENT_SOURCE_DIR}/bc7_bench.cpp LIBS f2_renderer_bc Kestrel::squish)
