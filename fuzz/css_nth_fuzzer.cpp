// The nth-child argument reader over any text, and the selector parser around it: no crash,
// and an argument written out reads back as the same argument.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "f2/core/ui/styles/Selector.h"
#include "mv/utils/log/Logger.h"

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    F2::SetLogLevel(spdlog::level::off); // unreadable selectors log their errors
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using F2::ui::styles::NthChildArgument;
    // The reader takes a C string: exactly the input and its terminator.
    auto buffer = std::make_unique<char[]>(size + 1);
    std::copy(data, data + size, buffer.get());
    buffer[size] = '\0';
    const NthChildArgument argument = NthChildArgument::Parse(buffer.get());
    const std::string written = argument.toString();
    const NthChildArgument again = NthChildArgument::Parse(written.c_str());
    check(again.a == argument.a && again.b == argument.b);

    const std::string text(buffer.get(), size);
    for (const char* pseudo : { ":nth-child(", ":nth-last-child(" }) {
        if (auto selector = F2::ui::styles::Selector::CreateSelector(std::string("a") + pseudo + text + ")"))
            check(!selector->getSelectorString().empty());
    }
    return 0;
}
