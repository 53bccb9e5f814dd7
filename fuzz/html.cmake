# Rich text: the HTML parser with tag removal, inline style declarations and style values.
kestrel_fuzzer(html_parser_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/html_parser_fuzzer.cpp LIBS f2_html)
kestrel_fuzzer(html_style_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/html_style_fuzzer.cpp LIBS f2_html)
kestrel_fuzzer(html_value_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/html_value_fuzzer.cpp LIBS f2_html)
