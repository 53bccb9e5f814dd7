# Date texts from servers, feeds and cookies: HTTP and ISO 8601 dates, news-feed dates and
# "UTC"/"GMT" date texts.
kestrel_fuzzer(http_date_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/http_date_fuzzer.cpp LIBS mv_utils)
kestrel_fuzzer(json_date_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/json_date_fuzzer.cpp LIBS mv_utils)
kestrel_fuzzer(rss_date_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/rss_date_fuzzer.cpp LIBS mv_utils)
kestrel_fuzzer(utc_date_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/utc_date_fuzzer.cpp LIBS mv_utils)
