// Reads arbitrary bytes as a BC7 cache file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>
#include <string>

#include <unistd.h>

#include "f2/renderer/bc/BlockCompression.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/tmp/kestrel-bc7-fuzz-" + std::to_string(::getpid()) + ".bc7";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    F2::renderer::BlockCompression codec;
    unsigned width = 0;
    unsigned height = 0;
    if (const auto* blocks = codec.loadFile(path, "0123456789abcdef0123456789abcdef", width, height)) {
        // A file that loads decodes without reading past its blocks.
        codec.decompress(F2::renderer::BlockCompression::BC7, std::vector<std::uint8_t>(blocks, blocks + std::size_t(width) * height).data(), width, height);
    }
    return 0;
}
