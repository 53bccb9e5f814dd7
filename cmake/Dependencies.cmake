# Every third-party package comes from Debian; scripts/install-deps.sh installs them.
# Each becomes an imported target named Kestrel::<what> (or the package's own target).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(ZLIB REQUIRED)
find_package(utf8cpp REQUIRED)
find_package(date REQUIRED)
find_package(RapidJSON REQUIRED)
find_package(CURL REQUIRED)

pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(UUID REQUIRED IMPORTED_TARGET uuid)
add_library(Kestrel::pcre2 ALIAS PkgConfig::PCRE2)
add_library(Kestrel::uuid ALIAS PkgConfig::UUID)
pkg_check_modules(VPX REQUIRED IMPORTED_TARGET vpx)
pkg_check_modules(OPUS REQUIRED IMPORTED_TARGET opus)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbis)
pkg_check_modules(OGG REQUIRED IMPORTED_TARGET ogg)
add_library(Kestrel::vpx ALIAS PkgConfig::VPX)
add_library(Kestrel::opus ALIAS PkgConfig::OPUS)
add_library(Kestrel::vorbis ALIAS PkgConfig::VORBIS)
add_library(Kestrel::ogg ALIAS PkgConfig::OGG)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
add_library(Kestrel::sqlite3 ALIAS PkgConfig::SQLITE3)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
add_library(Kestrel::sdl2 ALIAS PkgConfig::SDL2)
pkg_check_modules(UNWIND REQUIRED IMPORTED_TARGET libunwind)
add_library(Kestrel::unwind ALIAS PkgConfig::UNWIND)
pkg_check_modules(PSL REQUIRED IMPORTED_TARGET libpsl)
add_library(Kestrel::psl ALIAS PkgConfig::PSL)
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)
add_library(Kestrel::gumbo ALIAS PkgConfig::GUMBO)
# Lua's C++ build: a script error unwinds the C++ frames it crosses.
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.4-c++)
add_library(Kestrel::lua ALIAS PkgConfig::LUA)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
add_library(Kestrel::freetype ALIAS PkgConfig::FREETYPE)
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
add_library(Kestrel::harfbuzz ALIAS PkgConfig::HARFBUZZ)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
add_library(Kestrel::fontconfig ALIAS PkgConfig::FONTCONFIG)
# Font files and the Thai word list of the resource archive and the font tests.
find_path(KESTREL_NOTO_DIR NotoSans-Regular.ttf PATHS /usr/share/fonts/truetype/noto REQUIRED NO_DEFAULT_PATH)
find_file(KESTREL_WQY_TTC wqy-microhei.ttc PATHS /usr/share/fonts/truetype/wqy REQUIRED NO_DEFAULT_PATH)
find_file(KESTREL_EMOJI_TTF NotoColorEmoji.ttf PATHS /usr/share/fonts/truetype/noto REQUIRED NO_DEFAULT_PATH)
find_file(KESTREL_THAI_TRIE thbrk.tri PATHS /usr/share/libthai REQUIRED NO_DEFAULT_PATH)
find_program(KESTREL_TRIETOOL trietool REQUIRED)

# Packages without pkg-config or CMake files.
function(kestrel_find_plain name header library)
  find_path(${name}_INCLUDE_DIR ${header} REQUIRED)
  find_library(${name}_LIBRARY ${library} REQUIRED)
  add_library(Kestrel::${name} UNKNOWN IMPORTED GLOBAL)
  set_target_properties(Kestrel::${name} PROPERTIES
    IMPORTED_LOCATION ${${name}_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${${name}_INCLUDE_DIR})
endfunction()

kestrel_find_plain(bigint BigIntegerLibrary.hh bigint)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # clang rejects the access declarations of Debian's bigint headers in C++11 and later: a copy
  # with them spelled as using-declarations goes in their place for the clang builds.
  set(bigint_patched ${CMAKE_BINARY_DIR}/bigint-include)
  file(GLOB bigint_headers ${bigint_INCLUDE_DIR}/Big*.hh ${bigint_INCLUDE_DIR}/NumberlikeArray.hh)
  foreach(header ${bigint_headers})
    file(READ ${header} text)
    string(REGEX REPLACE "\n([ \t]*)(NumberlikeArray<Blk>::[A-Za-z_]+;)" "\n\\1using \\2" text "${text}")
    get_filename_component(header_name ${header} NAME)
    file(WRITE ${bigint_patched}/${header_name}.new "${text}")
    file(COPY_FILE ${bigint_patched}/${header_name}.new ${bigint_patched}/${header_name} ONLY_IF_DIFFERENT)
  endforeach()
  set_property(TARGET Kestrel::bigint PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${bigint_patched})
endif()
kestrel_find_plain(b64 b64/cencode.h b64)
kestrel_find_plain(mbedcrypto mbedtls/gcm.h mbedcrypto)
kestrel_find_plain(mbedx509 mbedtls/x509_crt.h mbedx509)
kestrel_find_plain(mbedtls mbedtls/ssl.h mbedtls)
set_property(TARGET Kestrel::mbedx509 PROPERTY INTERFACE_LINK_LIBRARIES Kestrel::mbedcrypto)
set_property(TARGET Kestrel::mbedtls PROPERTY INTERFACE_LINK_LIBRARIES Kestrel::mbedx509)
kestrel_find_plain(http_parser http_parser.h http_parser)
kestrel_find_plain(lodepng lodepng.h lodepng)
kestrel_find_plain(webm webm/webm_parser.h webm)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
add_library(Kestrel::jpeg ALIAS PkgConfig::JPEG)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
add_library(Kestrel::webp ALIAS PkgConfig::WEBP)
kestrel_find_plain(squish squish.h squish)

# Generators of the message-format scanner and parser.
find_program(FLEX_EXECUTABLE flex REQUIRED)
find_program(LEMON_EXECUTABLE lemon REQUIRED)
find_file(LEMON_TEMPLATE lempar.c PATHS /usr/share/lemon /usr/share REQUIRED)

add_library(Kestrel::rapidjson INTERFACE IMPORTED GLOBAL)
set_target_properties(Kestrel::rapidjson PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${RapidJSON_INCLUDE_DIRS}")

# Generated Unicode tables read Debian's unicode-data files.
set(KESTREL_UNICODE_DATA_DIR /usr/share/unicode CACHE PATH "Folder of the Unicode character database")

if(KESTREL_TESTS OR KESTREL_BENCH)
  # Reference arithmetic for cross-checks and benchmarks only; never linked into a program.
  find_path(GMP_INCLUDE_DIR gmpxx.h REQUIRED)
  find_library(GMP_LIBRARY gmp REQUIRED)
  find_library(GMPXX_LIBRARY gmpxx REQUIRED)
  add_library(Kestrel::gmp INTERFACE IMPORTED GLOBAL)
  set_target_properties(Kestrel::gmp PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${GMP_INCLUDE_DIR}
    INTERFACE_LINK_LIBRARIES "${GMPXX_LIBRARY};${GMP_LIBRARY}")
  find_package(Boost REQUIRED)
endif()

if(KESTREL_TESTS)
  find_package(GTest REQUIRED)
endif()
if(KESTREL_BENCH)
  find_package(benchmark REQUIRED)
  # References of the path benchmarks: polygon offsetting and GLU's tessellator (which pulls
  # in the GL dispatch library, so only the benchmark links it).
  find_path(POLYCLIPPING_INCLUDE_DIR polyclipping/clipper.hpp REQUIRED)
  find_library(POLYCLIPPING_LIBRARY polyclipping REQUIRED)
  add_library(Kestrel::polyclipping INTERFACE IMPORTED GLOBAL)
  set_target_properties(Kestrel::polyclipping PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${POLYCLIPPING_INCLUDE_DIR}
    INTERFACE_LINK_LIBRARIES ${POLYCLIPPING_LIBRARY})
  find_path(GLU_INCLUDE_DIR GL/glu.h REQUIRED)
  find_library(GLU_LIBRARY GLU REQUIRED)
  add_library(Kestrel::glu INTERFACE IMPORTED GLOBAL)
  set_target_properties(Kestrel::glu PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${GLU_INCLUDE_DIR}
    INTERFACE_LINK_LIBRARIES ${GLU_LIBRARY})
endif()
