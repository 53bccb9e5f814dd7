// Translation data loader. Oracle: a load that succeeds leaves a non-empty table holding
// the empty key, and loading the same data again succeeds too.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mv/utils/MVLocalization.h"

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // No host is installed, so nothing is ever saved; the first byte picks the groups.
    const std::string text(reinterpret_cast<const char*>(data), size);
    F2::MVLocalization store;
    if (size > 0 && (data[0] & 1))
        store.addAdditionalGroup("extra");
    if (store.loadStringsFromData(text, true)) {
        check(store.isLocalizationLoaded());
        check(store.hasLocalizedString(""));
        check(store.loadStringsFromData(text, false));
        store.getLocalizedString("desktop.platform.ok");
    }
    return 0;
}
