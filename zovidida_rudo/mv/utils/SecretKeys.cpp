#include "mv/utils/SecretKeys.h"

#include <array>
#include <cctype>

namespace F2 {

namespace {
constexpr std::array<std::string_view, 8> SecretWords{"ssid",  "session",       "cookie", "password",
                                                      "passwd", "token", "authorization", "secret"};

} // namespace

std::span<const std::string_view> secretWords()
{
    return SecretWords;
}

bool isSecretKey(std::string_view name)
{
    // Lower-cased once, then searched for each word; names are short, so the copy stays on
    // the stack in the common case.
    char small[64];
    std::string large;
    char* lowered = small;
    if (name.size() > sizeof(small)) {
        large.resize(name.size());
        lowered = large.data();
    }
    for (std::size_t i = 0; i < name.size(); ++i)
        lowered[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    const std::string_view text(lowered, name.size());
    for (std::string_view word : SecretWords)
        if (text.find(word) != std::string_view::npos)
            return true;
    return false;
}

std::string dropSecretParameters(std::string_view query)
{
    std::string kept;
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string_view::npos)
            end = query.size();
        const std::string_view part = query.substr(start, end - start);
        const std::string_view name = part.substr(0, part.find('='));
        if (!part.empty() && !isSecretKey(name)) {
            if (!kept.empty())
                kept += '&';
            kept += part;
        }
        start = end + 1;
    }
    return kept;
}

} // namespace F2
