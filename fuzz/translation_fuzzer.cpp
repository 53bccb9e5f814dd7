// Translation data through the store. Oracles: a load that succeeds leaves a non-empty table
// holding the empty key and loads again; data saved on the way lands, byte for byte, only as
// the cache file of a language code that may name one, and nowhere else.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "f2/l10n/TranslationFile.h"
#include "mv/utils/MVLocalization.h"

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The cache home is a folder of our own, so saves never touch the user's caches.
std::string g_cacheHome;

void removeCacheHome()
{
    std::error_code ec;
    std::filesystem::remove_all(g_cacheHome, ec);
}

const std::string& cacheFolder()
{
    static const std::string folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/translation_fuzzer_XXXXXX";
        check(::mkdtemp(pattern.data()) != nullptr);
        g_cacheHome = pattern;
        std::atexit(removeCacheHome);
        ::setenv("XDG_CACHE_HOME", pattern.c_str(), 1);
        return F2::l10n::GetUserCacheFolder();
    }();
    return folder;
}

std::vector<std::filesystem::path> cachedFiles()
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(g_cacheHome, ec), end; !ec && it != end; it.increment(ec))
        if (!it->is_directory())
            files.push_back(it->path());
    return files;
}

std::string readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& folder = cacheFolder();
    // The store takes its data as a string, which the server's answer arrives as.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool withGroup = size > 0 && (data[0] & 1);
    const bool save = size > 0 && (data[0] & 2);

    F2::MVLocalization store;
    if (withGroup)
        store.addAdditionalGroup("extra");
    const bool loaded = store.loadStringsFromData(text, save);

    const auto files = cachedFiles();
    if (!loaded || !save) {
        check(files.empty());
        return 0;
    }
    check(store.isLocalizationLoaded());
    check(store.hasLocalizedString(""));
    store.getLocalizedString("desktop.platform.ok");

    F2::l10n::TranslationDocument document;
    check(F2::l10n::ReadTranslationDocument(text, document));
    check(store.getLocalizationVersion(document.language) == document.version);
    if (F2::l10n::IsValidLanguageCode(document.language)) {
        check(files.size() == 1);
        const std::string name = F2::MVLocalization::getLocalizationStoreFileName(document.language);
        check(files[0] == std::filesystem::path(folder) / name);
        check(readAll(files[0]) == text);
        std::filesystem::remove(files[0]);
    } else {
        check(files.empty());
    }
    check(store.loadStringsFromData(text, false));
    return 0;
}
