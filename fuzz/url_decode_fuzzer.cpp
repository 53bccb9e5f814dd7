// URL, base64 and hex decoding, and the number readers, on arbitrary bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "mv/utils/MVStringUtils.h"
#include "mv/utils/unicode/UString.h"

using F2::MVStringUtils;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy: a read one past the end is an ASan report.
    std::unique_ptr<char[]> exact(new char[size]);
    if (size)
        std::memcpy(exact.get(), data, size);
    std::string_view view(exact.get(), size);
    std::string text(view);

    MVStringUtils::toInt(view);
    MVStringUtils::toULongLong(view);
    MVStringUtils::toDouble(view);
    MVStringUtils::toBool(view);

    // Whatever the input, the decoded text is UTF-8 that survives the escape round trip.
    std::string decoded = MVStringUtils::urlDecode(text);
    if (MVStringUtils::urlDecode(MVStringUtils::urlEncodeJs(F2::UString(decoded))) != decoded)
        std::abort();
    if (MVStringUtils::toUTF8(MVStringUtils::fromUTF8(decoded)) != decoded)
        std::abort();
    bool ascii = true;
    for (char c : text)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii && MVStringUtils::urlDecode(MVStringUtils::urlEncode(text)) != text)
        std::abort();

    if (MVStringUtils::base64Decode(MVStringUtils::base64Encode(exact.get(), size)) != text)
        std::abort();
    if (MVStringUtils::base64Encode(text) != MVStringUtils::base64_encode_slow(text))
        std::abort();
    MVStringUtils::base64Decode(text);
    MVStringUtils::base64_decode_slow(text);

    if (MVStringUtils::fromHex(MVStringUtils::toHex(text)) != text)
        std::abort();
    MVStringUtils::fromHex(text);
    MVStringUtils::toIntFromHex(text);
    MVStringUtils::fromCP1251toUtf8(text);
    MVStringUtils::fromUTF8(text);
    return 0;
}
