#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "f2/l10n/details/MessagePart.h"

namespace F2::l10n::details {

// The entry point of a formatter family that a typed argument calls.
enum class FormatterEntry : std::uint8_t {
    Default,
    Integer, // numbers only
    Short,
    Long,
    ShortNumeric,
    LongNumeric,
    Explicit, // with the argument's pattern
};

// Where typed arguments ({0,number}, {0,money,short}, {0,date,long}, ...) hand their value.
// StandardArgumentFormatters is installed unless a test installs a double. `pattern` is null
// except for Explicit.
class IArgumentFormatters {
public:
    virtual ~IArgumentFormatters() = default;

    virtual void writeNumber(OutputBuffer& buffer, FormatterEntry entry, double value, const char* pattern) const = 0;
    virtual void writeMoney(OutputBuffer& buffer, FormatterEntry entry, double value, const char* pattern,
                            const std::string& currency) const = 0;
    // Times count nanoseconds since 1970-01-01 UTC; the formatter applies the context's offset.
    virtual void writeDate(const FormatStringContext& context, OutputBuffer& buffer, FormatterEntry entry,
                           std::chrono::nanoseconds time, const char* pattern) const = 0;
    virtual void writeTime(const FormatStringContext& context, OutputBuffer& buffer, FormatterEntry entry,
                           std::chrono::nanoseconds time, const char* pattern) const = 0;
    virtual void writeDuration(OutputBuffer& buffer, FormatterEntry entry, std::chrono::nanoseconds duration,
                               const char* pattern, const std::string& localeCode) const = 0;
};

// The number, money, date, time and duration formatters of the client, installed by default.
class StandardArgumentFormatters final : public IArgumentFormatters {
public:
    void writeNumber(OutputBuffer& buffer, FormatterEntry entry, double value, const char* pattern) const override;
    void writeMoney(OutputBuffer& buffer, FormatterEntry entry, double value, const char* pattern,
                    const std::string& currency) const override;
    void writeDate(const FormatStringContext& context, OutputBuffer& buffer, FormatterEntry entry,
                   std::chrono::nanoseconds time, const char* pattern) const override;
    void writeTime(const FormatStringContext& context, OutputBuffer& buffer, FormatterEntry entry,
                   std::chrono::nanoseconds time, const char* pattern) const override;
    void writeDuration(OutputBuffer& buffer, FormatterEntry entry, std::chrono::nanoseconds duration,
                       const char* pattern, const std::string& localeCode) const override;
};

// Installs other formatters (not owned; they must outlive every formatting call). Null
// restores StandardArgumentFormatters.
void SetArgumentFormatters(const IArgumentFormatters* formatters);
const IArgumentFormatters& GetArgumentFormatters();

} // namespace F2::l10n::details
