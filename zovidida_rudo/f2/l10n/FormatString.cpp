#include "f2/l10n/FormatString.h"

#include <cstring>

#include "f2/l10n/details/MessagePart.h"
#include "f2/l10n/details/Parser.h"
#include "mv/utils/log/Logger.h"

namespace F2::l10n {

FormatString::FormatString(const std::string& message)
{
    parse(message.c_str(), message.size());
}

FormatString::FormatString(const char* message, std::size_t length)
{
    parse(message, length);
}

FormatString::FormatString(const char* message)
{
    parse(message, message ? std::strlen(message) : 0);
}

void FormatString::parse(const char* message, std::size_t length)
{
    auto state = std::make_shared<State>();
    details::Parser parser(&state->pool, message, length);
    if (parser.isFailed()) {
        F2::GetLogger()->error("Failed to parse message '{}': {}", message ? message : "", parser.getErrorMessage());
        return;
    }
    state->root = parser.getMessage();
    m_state = std::move(state);
}

std::string FormatString::format(const FormatStringContext& context) const
{
    if (!m_state || !m_state->root)
        return {};
    details::OutputBuffer buffer;
    m_state->root->write(buffer, context);
    return std::string(buffer.data(), buffer.size());
}

} // namespace F2::l10n
