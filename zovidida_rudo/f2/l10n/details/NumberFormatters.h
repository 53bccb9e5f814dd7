#pragma once

#include <string>

#include "f2/l10n/details/MessagePart.h"

namespace F2::l10n::details {

// The number arguments of messages: {0,number}, {0,number,integer}, {0,number,`.2f`}.
// Each entry point appends to the buffer, never throws and keeps no state. The decimal
// point is always "." and digits are never grouped.
class NumberFormatters {
public:
    // Shortest text that reads back as the same double ("3", "0.1", "1e+16").
    static void DefaultFormat(OutputBuffer& buffer, double value);
    // Truncated toward zero ("3" for 3.99, "-3" for -3.99).
    static void IntegerFormat(OutputBuffer& buffer, double value);
    // Six significant digits ("1.23457e+06").
    static void ShortFormat(OutputBuffer& buffer, double value);
    // Six decimals ("3.000000").
    static void LongFormat(OutputBuffer& buffer, double value);
    // An fmt format field, optionally led by "%": "x", ".2f", "05d", ">8". Integer
    // presentations (B b d n o X x) format the truncated value. A pattern that is too long,
    // holds braces or oversized fields, or that fmt refuses writes the default form.
    static void ExplicitFormat(OutputBuffer& buffer, double value, const char* pattern);
};

// The money arguments of messages: the amount with its currency's symbol and decimal places
// from the currency table. A negative amount puts "-" in front (-$5.00, -5.00 AED); an
// unknown or empty currency gives no symbol and two decimals.
class MoneyFormatters {
public:
    static void DefaultFormat(OutputBuffer& buffer, double value, const std::string& currency);
    // Amounts from a thousand up are rounded to whole K, M, B or MM ($2K, €3M).
    static void ShortFormat(OutputBuffer& buffer, double value, const std::string& currency);
    // The whole amount rounded to the currency's decimals, then written as integer part,
    // "." and the decimals (1.999 USD gives $2.00).
    static void LongFormat(OutputBuffer& buffer, double value, const std::string& currency);
    // The pattern formats the number alone; a refused pattern writes the default form.
    static void ExplicitFormat(OutputBuffer& buffer, double value, const char* pattern, const std::string& currency);
};

} // namespace F2::l10n::details
