#include "mv/utils/SecretKeys.h"

#include <array>
#include <cctype>

namespace F2 {

namespace {
constexpr std::array<std::string_view, 8> SecretWords{"ssid",  "session",       "cookie", "password",
                                                      "passwd", "token", "authorization", "secret"};

bool containsIgnoringCase(std::string_view text, std::string_view word)
{
    if (word.size() > text.size())
        return false;
    for (std::size_t start = 0; start + word.size() <= text.size(); ++start) {
        std::size_t i = 0;
        while (i < word.size() &&
               std::tolower(static_cast<unsigned char>(text[start + i])) == static_cast<unsigned char>(word[i]))
            ++i;
        if (i == word.size())
            return true;
    }
    return false;
}
} // namespace

bool isSecretKey(std::string_view name)
{
    for (std::string_view word : SecretWords)
        if (containsIgnoringCase(name, word))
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
