// UTF-8 reading: Utf8Reader, the UString byte conversions, fromEscapedString and
// getUtf32Codepoint, with utfcpp as the oracle on valid input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <utf8.h>

#include "mv/utils/unicode/UString.h"
#include "mv/utils/unicode/Utf8Reader.h"

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

void readerAgreesWithUtfcpp(std::string_view text)
{
    F2::Utf8Reader reader(text);
    std::vector<std::uint32_t> codePoints;
    std::uint32_t previousEnd = 0;
    while (reader.isReading()) {
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        const std::uint32_t cp = reader.readSymbol(start, end);
        check(start == previousEnd && end > start && end <= text.size());
        check(cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF));
        previousEnd = end;
        codePoints.push_back(cp);
    }
    check(previousEnd == text.size());
    if (utf8::is_valid(text.begin(), text.end())) {
        std::vector<std::uint32_t> expected;
        utf8::utf8to32(text.begin(), text.end(), std::back_inserter(expected));
        check(codePoints == expected);
    }
}

void ustringRoundTrips(std::string_view text)
{
    const F2::UString u(text);
    const std::string back = u.toUtf8();
    // Whatever came in, what goes out is valid UTF-8 and stable.
    check(utf8::is_valid(back.begin(), back.end()));
    check(F2::UString(back).toUtf8() == back);
    check(u.toUTF32().size() <= u.length());
    if (utf8::is_valid(text.begin(), text.end())) {
        check(back == text);
        std::u16string expected;
        utf8::utf8to16(text.begin(), text.end(), std::back_inserter(expected));
        check(u.get() == expected);
    }
    const F2::UString upper = u.toUpper();
    check(upper.length() == u.length() && u.toLower().length() == u.length());
    check(u.trim().length() <= u.length());
    std::vector<F2::UString> pieces;
    u.split(F2::UString(u" "), pieces);
}

void escapesStayInBounds(std::string_view text)
{
    const F2::UString escaped = F2::UString::fromEscapedString(std::string(text));
    const std::string back = escaped.toUtf8();
    check(utf8::is_valid(back.begin(), back.end()));
    if (text.find('\\') == std::string_view::npos && utf8::is_valid(text.begin(), text.end())) {
        check(escaped == F2::UString(text));
    }
}

void codepointWalk(const char* data, std::size_t size)
{
    std::size_t position = 0;
    while (position < size) {
        const std::size_t before = position;
        F2::UString::getUtf32Codepoint(data, size, position);
        check(position > before && position <= size);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact-size heap copy, so the sanitizer sees a read one past the end.
    auto buffer = std::make_unique<char[]>(size);
    if (size > 0) {
        std::memcpy(buffer.get(), data, size);
    }
    const std::string_view text(buffer.get(), size);
    readerAgreesWithUtfcpp(text);
    ustringRoundTrips(text);
    escapesStayInBounds(text);
    codepointWalk(buffer.get(), size);
    return 0;
}
