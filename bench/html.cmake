# Rich text: building the tag tree beside the HTML library's own parse of the same text.
kestrel_benchmark(html_parser_bench ${CMAKE_CURRENT_SOURCE_DIR}/html_parser_bench.cpp LIBS f2_html Kestrel::gumbo)
