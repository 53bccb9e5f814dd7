// The Thai word breaker on any bytes: as text to cut (invalid UTF-8 included) and as a word list.
#include <cstdint>
#include <string>

#include "f2/renderer/fonts/ThaiCutter.h"
#include "mv/utils/log/Logger.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static F2::ThaiCutter* cutter = [] {
        F2::GetLogger()->set_level(spdlog::level::off);
        auto* made = new F2::ThaiCutter();
        made->addWordsFromText("กิน\nข้าว\nไป\nไปรษณีย์\nมา\n");
        return made;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string cut = cutter->addWordBreaksUtf8(text, 0x200Bu);
    // Removing the separators gives the text back, read with "?" for invalid bytes.
    std::u32string joined;
    for (const char32_t c : F2::ThaiCutter::toUtf32(cut))
        if (c != 0x200B)
            joined.push_back(c);
    std::u32string expected;
    for (const char32_t c : F2::ThaiCutter::toUtf32(text))
        if (c != 0x200B)
            expected.push_back(c);
    if (joined != expected)
        __builtin_trap();

    F2::ThaiCutter words;
    words.addWordsFromText(text);
    (void)words.cut(std::string("กินข้าวไปมา"));
    return 0;
}
