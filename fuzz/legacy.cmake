kestrel_fuzzer(legacy_json_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/legacy_json_fuzzer.cpp LIBS mv_utils Kestrel::rapidjson)
kestrel_fuzzer(url_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/url_fuzzer.cpp LIBS f2_http)
# The packaged RapidJSON grows its internal stacks from a null pointer (null + n), which
# clang's sanitizer reports although nothing is dereferenced; every other check stays on.
target_compile_options(mv_utils PRIVATE -fno-sanitize=pointer-overflow)
target_compile_options(legacy_json_fuzzer PRIVATE -fno-sanitize=pointer-overflow)
