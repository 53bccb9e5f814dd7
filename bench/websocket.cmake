kestrel_benchmark(websocket_bench ${CMAKE_CURRENT_SOURCE_DIR}/websocket_bench.cpp LIBS f2_websocket f2_websocket_testing ZLIB::ZLIB)
