kestrel_fuzzer(jsonnode_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/jsonnode_fuzzer.cpp LIBS app_jsonnode)
kestrel_fuzzer(socket_text_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/socket_text_fuzzer.cpp LIBS app_command)
kestrel_fuzzer(socket_reply_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/socket_reply_fuzzer.cpp LIBS app_command)
kestrel_fuzzer(json_writer_string_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/json_writer_string_fuzzer.cpp LIBS mv_utils Kestrel::rapidjson)

# RapidJSON 1.1 (Debian) computes `null + n` on the first push of its internal stack, which
# clang's undefined-behaviour sanitizer stops at before any input is read. Only that check is
# turned off, and only where RapidJSON parses or writes on these targets' paths.
set(rapidjson_users app_command jsonnode_fuzzer socket_text_fuzzer socket_reply_fuzzer json_writer_string_fuzzer)
foreach(target ${rapidjson_users})
  target_compile_options(${target} PRIVATE -fno-sanitize=pointer-overflow)
endforeach()
set_source_files_properties(${PROJECT_SOURCE_DIR}/zovidida_rudo/mv/utils/MVJSONHelpers.cpp
  DIRECTORY ${PROJECT_SOURCE_DIR}/zovidida_rudo/mv/utils
  PROPERTIES COMPILE_OPTIONS -fno-sanitize=pointer-overflow)
