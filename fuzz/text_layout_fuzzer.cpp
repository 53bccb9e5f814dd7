// Text layout and measuring on arbitrary bytes: every byte sequence decodes (invalid UTF-8 as
// U+FFFD), and the quads, runs and widths agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "f2/renderer/canvas/path/TextRuns.h"
#include "f2/renderer/canvas/path/testing/FakeGlyphSource.h"

using namespace F2::renderer::canvas::text;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::u32string text = decodeUtf8(bytes);
    if (text.size() > bytes.size())
        std::abort();
    for (char32_t c : text) {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            std::abort();
    }
    testing::FakeGlyphSource font;
    font.secondFrom = 0x80;
    testing::RecordingRunSink sink;
    const auto end = layoutText(bytes, {0, 0}, -16, font, sink);
    const auto measured = measureText(bytes, -16, font);
    if (end.x != measured.x)
        std::abort();
    std::size_t quads = 0;
    for (std::size_t i = 0; i < sink.runs.size(); ++i) {
        if (sink.runs[i].quads.empty() || (i > 0 && sink.runs[i].texture == sink.runs[i - 1].texture))
            std::abort();
        quads += sink.runs[i].quads.size();
    }
    if (quads > text.size())
        std::abort();
    return 0;
}
