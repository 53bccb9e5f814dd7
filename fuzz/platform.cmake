kestrel_fuzzer(local_storage_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/local_storage_fuzzer.cpp LIBS f2_core)
