kestrel_fuzzer(gzip_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/gzip_fuzzer.cpp LIBS mv_compression ZLIB::ZLIB)
