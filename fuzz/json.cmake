kestrel_fuzzer(json_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/json_fuzzer.cpp LIBS f2_json)
# The packaged RapidJSON grows its internal stacks from a null pointer (null + n), which
# clang's sanitizer reports although nothing is dereferenced; every other check stays on.
target_compile_options(f2_json PRIVATE -fno-sanitize=pointer-overflow)
