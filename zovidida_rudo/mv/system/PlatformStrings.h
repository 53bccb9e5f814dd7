#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace F2 {

// The system's string object: a sequence of UTF-16 code units. Functions that make one
// return an owned pointer, null where the system would give no object.
using SystemString = std::u16string;
using SystemStringPtr = std::unique_ptr<SystemString>;

// The object's UTF-8 text; empty for a null object.
std::string fromNSSString(const SystemString* object);
inline std::string fromNSSString(const SystemStringPtr& object)
{
    return fromNSSString(object.get());
}

// Read in the system's default C-string encoding: UTF-8 when the bytes are valid UTF-8,
// otherwise one character per byte (ISO 8859-1), so any text gives an object.
SystemStringPtr stdStringtoNSString(const std::string& text);
// Read as UTF-8; null when the text is not valid UTF-8.
SystemStringPtr stdStringtoUtf8NSString(const std::string& text);

// -1, 0 or 1 (-1 when a sorts first). Letters are compared without regard to case first;
// localizedCompare then puts a lower-case letter before its upper-case form.
// A null pointer counts as an empty text.
int localizedCaseInsensitiveCompare(const char* a, const char* b);
int localizedCompare(const char* a, const char* b);

// Case-insensitive search; an empty part is never found.
bool localizedContains(const std::string& text, const std::string& part);
// Index of the first occurrence in UTF-16 code units, -1 when there is none.
std::int64_t localizedSubstrIndex(const std::string& text, const std::string& part);
// The first count UTF-16 code units of text, as UTF-8 (the whole text when count reaches
// its length). A count that would split a surrogate pair stops before the pair.
std::string localizedTail(const std::string& text, std::int64_t count);

// Simple case folding of one code point (Latin, Greek, Cyrillic, Armenian, full-width).
char32_t foldCase(char32_t c);

} // namespace F2
