kestrel_fuzzer(jsonnode_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/jsonnode_fuzzer.cpp LIBS app_jsonnode)
kestrel_fuzzer(socket_text_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/socket_text_fuzzer.cpp LIBS app_command)
kestrel_fuzzer(socket_reply_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/socket_reply_fuzzer.cpp LIBS app_command)
kestrel_fuzzer(json_writer_string_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/json_writer_string_fuzzer.cpp LIBS mv_utils Kestrel::rapidjson)
