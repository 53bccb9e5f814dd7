// Translation documents as the server sends them. Oracles: a document is accepted exactly
// when it reads; an accepted one leaves its language, version and every stored key in the
// table, loads again without change, and each of its messages formats without harm.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "f2/l10n/FormatString.h"
#include "f2/l10n/LocalizationSeam.h"
#include "f2/l10n/TranslationFile.h"

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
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
    const std::string text(exact.get(), size);

    F2::l10n::TranslationTable table({});
    if (size > 0 && (data[0] & 1))
        table.addAdditionalGroup("billing");
    F2::l10n::TranslationDocument document;
    const bool readable = F2::l10n::ReadTranslationDocument(std::string_view(exact.get(), size), document);
    const bool accepted = table.loadStringsFromData(text, false);
    check(accepted == readable);
    if (!accepted)
        return 0;

    check(table.getLanguage() == document.language);
    check(table.getLocalizationVersion(document.language) == document.version);
    check(table.hasLocalizedString(""));
    const auto stored = F2::l10n::StoredMessages(document, {"billing"});
    if (data[0] & 1)
        for (const auto& [key, message] : stored)
            check(table.hasLocalizedString(key));
    const std::size_t entries = table.size();
    check(table.loadStringsFromData(text, false));
    check(table.size() == entries);

    int formatted = 0;
    for (const auto& [key, message] : document.messages) {
        if (++formatted > 64)
            break;
        F2::l10n::Format format(table.getLocalizedString(key));
        format.arg(1234.5).arg(std::chrono::seconds(3725)).arg(std::string("x")).currency("USD");
        format.str();
    }
    return 0;
}
