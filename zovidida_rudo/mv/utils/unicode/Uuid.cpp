#include "mv/utils/unicode/Uuid.h"

#include <algorithm>
#include <cctype>

#include <uuid/uuid.h>

namespace F2 {
namespace {
constexpr std::size_t kTextLength = 36;
}

bool Uuid::isNull() const
{
    return std::all_of(m_bytes.begin(), m_bytes.end(), [](std::uint8_t b) { return b == 0; });
}

int Uuid::compare(const Uuid& a, const Uuid& b)
{
    return uuid_compare(a.m_bytes.data(), b.m_bytes.data());
}

Uuid Uuid::generate()
{
    Uuid result;
    uuid_generate(result.m_bytes.data());
    return result;
}

std::string Uuid::toString(bool withBraces) const
{
    char text[kTextLength + 1];
    uuid_unparse(m_bytes.data(), text);
    std::string out(text, kTextLength);
    std::transform(out.begin(), out.end(), out.begin(), toupper);
    return withBraces ? "{" + out + "}" : out;
}

Uuid Uuid::fromString(std::string_view text)
{
    if (text.size() < kTextLength) {
        return {};
    }
    if (text.front() == '{') {
        if (text.back() != '}') {
            return {};
        }
        text = text.substr(1, text.size() - 2);
    }
    if (text.size() != kTextLength) {
        return {};
    }
    // uuid_parse wants a terminated string; the view may not be one.
    char terminated[kTextLength + 1];
    std::copy(text.begin(), text.end(), terminated);
    terminated[kTextLength] = '\0';
    Uuid result;
    if (uuid_parse(terminated, result.m_bytes.data()) != 0) {
        return {};
    }
    return result;
}

char Uuid::toupper(char c)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

} // namespace F2
