// Translation documents as the server sends them. Oracles: an accepted document written
// back as JSON reads again to the same language, version and messages; the stored messages
// are every message once plus the empty key, with no key of an additional group left under
// its own name; and each message formats without harm.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "f2/json/JsonSerialization.h"
#include "f2/json/JsonValue.h"
#include "f2/l10n/FormatString.h"
#include "f2/l10n/LocalizationSeam.h"
#include "f2/l10n/TranslationFile.h"

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

std::string written(const F2::l10n::TranslationDocument& document)
{
    F2::json::JsonValue table = F2::json::JsonValue::Object();
    // Appended rather than set by name, so that repeated keys stay repeated.
    for (const auto& [key, message] : document.messages)
        table.getObject().emplace_back(key, F2::json::JsonValue(message));
    F2::json::JsonValue result = F2::json::JsonValue::Object();
    result.setObjectMember("version", F2::json::JsonValue(document.version));
    result.setObjectMember("expired", F2::json::JsonValue(false));
    result.getObject().emplace_back(document.language, std::move(table));
    F2::json::JsonValue root = F2::json::JsonValue::Object();
    root.setObjectMember("isSuccessful", F2::json::JsonValue(true));
    root.setObjectMember("message", F2::json::JsonValue::Array());
    root.setObjectMember("result", std::move(result));
    return F2::json::serializeJSONString(root);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool localeSet = [] {
        F2::l10n::SetProcessLocaleCode("ru_RU");
        return true;
    }();
    (void)localeSet;

    std::unique_ptr<char[]> exact(new char[size ? size : 1]);
    if (size)
        std::memcpy(exact.get(), data, size);

    F2::l10n::TranslationDocument document;
    if (!F2::l10n::ReadTranslationDocument(std::string_view(exact.get(), size), document))
        return 0;

    F2::l10n::TranslationDocument again;
    check(F2::l10n::ReadTranslationDocument(written(document), again));
    check(again.language == document.language);
    check(again.version == document.version);
    check(again.messages == document.messages);

    const auto plain = F2::l10n::StoredMessages(document, {});
    check(plain.size() == document.messages.size() + 1);
    check(plain.back().first.empty() && plain.back().second.empty());
    const auto grouped = F2::l10n::StoredMessages(document, {"billing"});
    check(grouped.size() == plain.size());
    check(grouped.back().first.empty());
    for (const auto& [key, message] : grouped)
        check(!key.starts_with("billing."));

    int formatted = 0;
    for (const auto& [key, message] : document.messages) {
        if (++formatted > 64)
            break;
        F2::l10n::Format format(message);
        format.arg(1234.5).arg(std::chrono::seconds(3725)).arg(std::string("x")).currency("USD");
        format.str();
    }
    return 0;
}
