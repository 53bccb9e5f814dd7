#include "f2/l10n/FormatString.h"

#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "f2/l10n/details/ArgumentFormatters.h"
#include "f2/l10n/details/Arguments.h"
#include "f2/parsing/Allocator.h"
#include "mv/utils/log/Logger.h"
#include "mv/utils/unicode/UString.h"
#include "tallycalc/src/utils/BigDecimal.h"

namespace F2::l10n {
namespace {

using details::FormatterEntry;
using details::OutputBuffer;

const char* entryName(FormatterEntry entry)
{
    static const char* const names[] = {"Default", "Integer", "Short", "Long", "ShortNumeric", "LongNumeric",
                                        "Explicit"};
    return names[static_cast<int>(entry)];
}

// Writes which entry was called with what, so tests see the dispatch.
class RecordingFormatters final : public details::IArgumentFormatters {
public:
    void writeNumber(OutputBuffer& buffer, FormatterEntry entry, double value, const char* pattern) const override
    {
        fmt::format_to(std::back_inserter(buffer), "<number {} {}{}>", entryName(entry), value, suffix(pattern));
    }
    void writeMoney(OutputBuffer& buffer, FormatterEntry entry, double value, const char* pattern,
                    const std::string& currency) const override
    {
        fmt::format_to(std::back_inserter(buffer), "<money {} {} [{}]{}>", entryName(entry), value, currency,
                       suffix(pattern));
    }
    void writeDate(const FormatStringContext& context, OutputBuffer& buffer, FormatterEntry entry,
                   std::chrono::nanoseconds time, const char* pattern) const override
    {
        fmt::format_to(std::back_inserter(buffer), "<date {} {} tz{}{}>", entryName(entry), time.count(),
                       context.getTZOffset().count(), suffix(pattern));
    }
    void writeTime(const FormatStringContext&, OutputBuffer& buffer, FormatterEntry entry,
                   std::chrono::nanoseconds time, const char* pattern) const override
    {
        fmt::format_to(std::back_inserter(buffer), "<time {} {}{}>", entryName(entry), time.count(), suffix(pattern));
    }
    void writeDuration(OutputBuffer& buffer, FormatterEntry entry, std::chrono::nanoseconds duration,
                       const char* pattern, const std::string& locale) const override
    {
        fmt::format_to(std::back_inserter(buffer), "<duration {} {} {}{}>", entryName(entry), duration.count(),
                       locale, suffix(pattern));
    }

private:
    static std::string suffix(const char* pattern) { return pattern ? std::string(" ") + pattern : std::string(); }
};

class FormatTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedLocale = GetProcessLocaleCode();
        SetProcessLocaleCode("en_US");
        details::SetArgumentFormatters(&m_recording);
    }
    void TearDown() override
    {
        details::SetArgumentFormatters(nullptr);
        SetTranslationLookup(nullptr);
        FormatStringContext::SetDefaultTZOffset(std::chrono::seconds(0));
        SetProcessLocaleCode(m_savedLocale);
    }

    RecordingFormatters m_recording;
    std::string m_savedLocale;
};

TEST_F(FormatTest, PlainPlaceholders)
{
    using namespace std::chrono;
    const time_point<system_clock, nanoseconds> point{seconds(5)};
    EXPECT_EQ(format("Hello {0}!", 7), "Hello 7!");
    EXPECT_EQ(format("{0}", true), "1");
    EXPECT_EQ(format("{0}", std::string("abc")), "abc");
    EXPECT_EQ(format("{0}", "literal"), "literal");
    EXPECT_EQ(format("{0}", 'A'), "65");
    EXPECT_EQ(format("{0}", 0.1), "0.1");
    EXPECT_EQ(format("{0}", UString("\xc3\xa9t\xc3\xa9")), "\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(format("[{0}]", point), "[]");
    EXPECT_EQ(format("{0} {0,number}", tallyx::BigDecimal("1.50")), "1.5 <number Default 1.5>");
    EXPECT_EQ(format("{} and {}", 1, 2), "1 and 2");
    EXPECT_EQ(format("%name|{name}|%3|{3}|%0", 9), "%name||%3||9");
    EXPECT_EQ(format("%name {name}", named("name", std::string("Ann"))), "Ann Ann");
    EXPECT_EQ(format("{-1}", 1), "");
}

TEST_F(FormatTest, FormatSettersAndPositions)
{
    EXPECT_EQ(std::string(Format("{0}-{1}").arg(1).arg(2)), "1-2");
    EXPECT_EQ(std::string(Format("{0}{1}{2}{3}{4}|{5}").arg(5, std::string("x"))), "|x");
    EXPECT_EQ(std::string(Format("{ab}").arg("ab", 1).arg("ab", 2)), "2");
    EXPECT_EQ(std::string(Format("{0}").arg(-3, 1)), "") << "a negative index is ignored";

    const FormatString shared("{0} items");
    EXPECT_EQ(std::string(Format(shared).arg(1)), "1 items");
    EXPECT_EQ(std::string(Format(shared).arg(2)), "2 items");
}

TEST_F(FormatTest, EmptyAndFailingFormatStringsGiveEmptyTextAndLogOnce)
{
    EXPECT_EQ(FormatString().format(FormatStringContext()), "");
    const FormatString broken("{0,plural,1{a} other{b}}");
    EXPECT_TRUE(broken.isEmpty());
    EXPECT_EQ(broken.format(FormatStringContext()), "");
    EXPECT_NE(GetLastLoggedMessages().find(
                  "Failed to parse message '{0,plural,1{a} other{b}}': Unexpected token '' at (1,12). Stack: message; "
                  "LBRACE; arg_name_or_number; COMMA; PLURAL; COMMA; "),
              std::string::npos)
        << GetLastLoggedMessages();
}

const FormatString& testTranslations(std::string_view key)
{
    static const FormatString amount("You won {amount}!");
    static const FormatString empty;
    return key == "desktop.win" ? amount : empty;
}

TEST_F(FormatTest, LocLooksKeysUp)
{
    EXPECT_EQ(LOC("desktop.win", named("amount", 5)), "");
    SetTranslationLookup(&testTranslations);
    EXPECT_EQ(LOC("desktop.win", named("amount", 5)), "You won 5!");
    int value = 6;
    EXPECT_EQ(LOC("desktop.win", named("amount", value)), "You won 6!");
    EXPECT_EQ(LOC("desktop.unknown"), "");
}

TEST_F(FormatTest, TypedArgumentsCallTheirFormatterEntry)
{
    using namespace std::chrono;
    struct Case {
        const char* message;
        ModelValue value;
        std::string out;
    };
    const Case cases[] = {
        {"{0,number}", 2.5, "<number Default 2.5>"},
        {"{0,number,integer}", 7, "<number Integer 7>"},
        {"{0,number,numeric_short}", 7, "<number Short 7>"},
        {"{0,number,`#.00`}", 7, "<number Explicit 7 #.00>"},
        {"{0,number}", std::string("12"), "<number Default 0>"},
        {"{0,money,integer}", 3, "<money Default 3 [EUR]>"},
        {"{0,money,long}", 3, "<money Long 3 [EUR]>"},
        {"{0,date,numeric_long}", 1, "<date LongNumeric 1000000000 tz0>"},
        {"{0,date,short}", 60, "<date Short 60000000000 tz0>"},
        {"{0,date,short}", minutes(1), "<date Short 60000000000 tz0>"},
        {"{0,date,short}", 60.0, "<date Short 0 tz0>"},
        {"{0,time,long}", milliseconds(5), "<time Long 5000000>"},
        {"{0,time}", time_point<system_clock, nanoseconds>(nanoseconds(42)), "<time Default 42>"},
        {"{0,duration,short}", hours(1), "<duration Short 3600000000000 de_DE>"},
        {"{0,duration,`mm:ss`}", microseconds(3), "<duration Explicit 3000 de_DE mm:ss>"},
        {"{0,duration}", std::string("x"), "<duration Default 0 de_DE>"},
    };
    for (const Case& c : cases) {
        Format f(c.message);
        f.arg(c.value).currency("EUR").locale("de_DE");
        EXPECT_EQ(std::string(f), c.out) << c.message;
    }
}

TEST_F(FormatTest, EntryTableAndUnknownTypeWords)
{
    using details::SimpleArg;
    // Rows: number, money, date, time, duration; columns: style kinds 0 to 6.
    const char* expected[5][7] = {
        {"Default", "Integer", "Short", "Long", "Short", "Long", "Explicit"},
        {"Default", "Default", "Short", "Long", "Short", "Long", "Explicit"},
        {"Default", "Default", "Short", "Long", "ShortNumeric", "LongNumeric", "Explicit"},
        {"Default", "Default", "Short", "Long", "ShortNumeric", "LongNumeric", "Explicit"},
        {"Default", "Default", "Short", "Long", "ShortNumeric", "LongNumeric", "Explicit"},
    };
    for (int type = 0; type < 5; ++type)
        for (int kind = 0; kind < 7; ++kind)
            EXPECT_STREQ(entryName(SimpleArg::EntryFor(static_cast<SimpleArg::ArgType>(type), kind)),
                         expected[type][kind]);

    parsing::Allocator allocator;
    const details::SimpleArg numbr(details::ArgName(0), "numbr");
    const details::SimpleArg upper(details::ArgName(0), "Money", details::ArgStyle("LONG"));
    EXPECT_EQ(numbr.getArgType(), SimpleArg::Number);
    EXPECT_EQ(upper.getArgType(), SimpleArg::Number);
    EXPECT_EQ(upper.getStyle().kind, 0);
}

TEST_F(FormatTest, SelectChoosesByTextOrNumber)
{
    const FormatString select("{0,select,ab{A} cd{C} 0{zero} empty{} other{O}}");
    const FormatString noOther("{0,select,ab{A}}");
    auto run = [](const FormatString& s, ModelValue v) { return std::string(Format(s).arg(std::move(v))); };
    EXPECT_EQ(run(select, std::string("cd")), "C");
    EXPECT_EQ(run(select, "ab"), "A");
    EXPECT_EQ(run(select, std::string("zz")), "O");
    EXPECT_EQ(run(select, std::string("empty")), "O");
    EXPECT_EQ(run(select, 0), "zero");
    EXPECT_EQ(run(select, ModelValue()), "zero") << "a missing value reads as 0";
    EXPECT_EQ(run(noOther, std::string("zz")), "");
    EXPECT_EQ(std::string(Format("{0,select,ab{{1}} other{-}}").arg("ab").arg(5)), "5");
}

TEST_F(FormatTest, PluralChoosesExactCategoryOrDefault)
{
    const FormatString plural("{0,plural,=0{none {#}} one{one {#}} other{many {#}}}");
    auto run = [&](ModelValue v) { return std::string(Format(plural).arg(std::move(v))); };
    EXPECT_EQ(run(0), "none 0");
    EXPECT_EQ(run(1), "one 1");
    EXPECT_EQ(run(2), "many 2");
    EXPECT_EQ(run(1.0), "many 0") << "a double is not an integer";
    EXPECT_EQ(run(ModelValue()), "many 0");
    EXPECT_EQ(run(0x100000001LL), "one 1") << "64-bit values keep their low 32 bits";

    const FormatString offset("{0,plural,offset:1 =1{exact {#}} one{one {#}} other{other {#}}}");
    EXPECT_EQ(std::string(Format(offset).arg(2)), "one 1");
    EXPECT_EQ(std::string(Format(offset).arg(1)), "exact 1");
    EXPECT_EQ(std::string(Format(offset).arg(5)), "other 4");
    EXPECT_EQ(std::string(Format("{0,plural,offset:1 other{{#}}}").arg(INT32_MIN)), "2147483647")
        << "the offset difference wraps instead of overflowing";

    EXPECT_EQ(std::string(Format("{0,plural,=1{} one{never} other{dflt}}").arg(1)), "never")
        << "an empty exact branch falls through to the category";
    EXPECT_EQ(std::string(Format("{0,plural,one{}}").arg(1)), "");

    SetProcessLocaleCode("xx_XX");
    EXPECT_EQ(run(1), "many 1") << "no rules: every value without an exact match is other";
}

TEST_F(FormatTest, PluralCategoryFollowsTheProcessLocaleNotTheContext)
{
    SetProcessLocaleCode("ru_RU");
    const FormatString plural("{0,plural,one{one} few{few} many{many} other{other}}");
    EXPECT_EQ(std::string(Format(plural).arg(3).locale("en_US")), "few");
    EXPECT_EQ(std::string(Format(plural).arg(11)), "many");
    EXPECT_EQ(std::string(Format(plural).arg(21)), "one");
}

TEST_F(FormatTest, PluralBranchesSeeAFreshContextButOuterValues)
{
    FormatStringContext::SetDefaultTZOffset(std::chrono::seconds(3600));
    Format inPlural("{0,plural,other{{1,money} {1,date} {2} {name} {#} {0,plural,other{{#}}}}}");
    inPlural.arg(7).arg(2).arg(std::string("two")).arg("name", std::string("N")).currency("EUR");
    inPlural.context().setTZOffset(std::chrono::seconds(60));
    EXPECT_EQ(std::string(inPlural), "<money Default 2 []> <date Default 2000000000 tz3600> two N 7 7");

    Format inSelect("{0,select,ab{{1,money}} other{}}");
    inSelect.arg("ab").arg(2).currency("EUR");
    EXPECT_EQ(std::string(inSelect), "<money Default 2 [EUR]>");
}

// The German locale for the whole C library: the system's, or one built into a temporary
// folder when none is installed.
class GermanLocale {
public:
    GermanLocale()
    {
        const char* previous = std::setlocale(LC_ALL, nullptr);
        m_saved = previous ? previous : "C";
        if (std::setlocale(LC_ALL, "de_DE.UTF-8"))
            return;
        char pattern[] = "/tmp/format-locale-XXXXXX";
        if (!::mkdtemp(pattern))
            return;
        m_folder = pattern;
        const std::string command = "localedef -i de_DE -f UTF-8 " + m_folder + "/de_DE.UTF-8 >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return;
        ::setenv("LOCPATH", m_folder.c_str(), 1);
        std::setlocale(LC_ALL, "de_DE.UTF-8");
    }
    ~GermanLocale()
    {
        std::setlocale(LC_ALL, m_saved.c_str());
        if (!m_folder.empty()) {
            ::unsetenv("LOCPATH");
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }
    // A decimal comma and a point for thousands, as the German locale has them.
    bool active() const
    {
        const std::lconv* conventions = std::localeconv();
        return conventions->decimal_point == std::string(",") && conventions->thousands_sep == std::string(".");
    }

private:
    std::string m_saved;
    std::string m_folder;
};

TEST_F(FormatTest, StandardFormattersIgnoreTheCLocale)
{
    details::SetArgumentFormatters(nullptr);
    GermanLocale german;
    if (!german.active())
        GTEST_SKIP() << "no German locale available, and localedef could not build one";
    // The trap is real: the C library itself now writes a decimal comma.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");
    // Whatever the C locale says, output keeps "." and no grouping, and dates are the "C" ones.
    EXPECT_EQ(format("{0,number} {0,money,integer} {0,number,integer} {1,date} {1,time}", 1234.5, 3),
              "1234.5 1234.50 1234 01/01/70 00:00:03");
}

} // namespace
} // namespace F2::l10n
