#!/usr/bin/env bash
# Installs every Debian package Kestrel needs to build, test, fuzz and benchmark.
# Idempotent: quiet when everything is present, and runs apt-get update only when something is missing.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache clang lld libclang-rt-14-dev pkg-config
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # base layer
  libspdlog-dev libfmt-dev zlib1g-dev libutfcpp-dev libhowardhinnant-date-dev
  libpcre2-dev uuid-dev libmbedtls-dev libb64-dev unicode-data rapidjson-dev libbigint-dev
  flex lemon libhttp-parser-dev tzdata libcurl4-openssl-dev
  # cookies: the public-suffix list and its reader
  libpsl-dev publicsuffix
  # image copies (PNG) and the resampler's benchmark reference
  liblodepng-dev libstb-dev libwebm-dev libcpp-httplib-dev
  # pictures and block-compressed textures
  libjpeg62-turbo-dev libwebp-dev libsquish-dev
  # media codecs: VP8/VP9, Opus, Vorbis (the Vorbis encoder for tests only)
  libvpx-dev libopus-dev libvorbis-dev libogg-dev
  # TLS peers: the system CA bundle, and the openssl command that makes test authorities
  ca-certificates openssl
  # the loopback test broker (tools/testbroker): Debian's Python with aiohttp, nothing from PyPI
  python3 python3-aiohttp
  # OpenGL back end: GL and EGL token headers, and Mesa's surfaceless EGL (llvmpipe) for the device tests
  libegl-dev libgl-dev libegl1 libgl1 libegl-mesa0 libgl1-mesa-dri
  # the client's window, events and GL context, and the X server its window tests run under
  libsdl2-dev xvfb xauth
  # reference implementations for tests and benchmarks only
  libgmp-dev libboost-dev
  # path stroking and tessellation references, benchmarks only
  libpolyclipping-dev libglu1-mesa-dev
  # installer origin: the quarantine events database
  libsqlite3-dev
  # crash reports: stacks walked inside the signal handler
  libunwind-dev
  # rich text: the HTML parser
  libgumbo-dev
  # effect description files and scripted indicators: the Lua interpreter, built as C++
  liblua5.4-dev
  # fonts: faces, shaping, system fonts; the archive's fonts and Thai dictionary come from Debian packages
  libfreetype-dev libharfbuzz-dev libfontconfig-dev fonts-noto-core fonts-noto-color-emoji fonts-wqy-microhei
  libthai-data libdatrie1-bin fonts-dejavu-core
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
