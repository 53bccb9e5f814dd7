# VP9 decoding through the player's decoder beside a bare libvpx loop on the same pictures.
kestrel_benchmark(vp9_decode_bench ${CMAKE_CURRENT_SOURCE_DIR}/vp9_decode_bench.cpp LIBS f2_media_codecs f2_media Kestrel::vpx)
