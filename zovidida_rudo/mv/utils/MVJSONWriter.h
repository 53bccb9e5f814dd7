#pragma once

// Appends JSON piece by piece. Every key and every text value is escaped, so text from a
// user cannot add members of its own to a request.

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "mv/utils/unicode/UString.h"

namespace JSON {

// A named value already rendered as JSON text.
class MVJSONParam;

// The JSON text of one value.
class MVJSONToString {
public:
    template <typename T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
    static std::string from(T value)
    {
        if constexpr (std::is_signed_v<T>)
            return fromSigned(static_cast<int64_t>(value));
        else
            return fromUnsigned(static_cast<uint64_t>(value));
    }
    // Fixed notation with six decimals; null when not finite.
    static std::string from(float value);
    // General notation with ten significant digits (the %.10g form); null when not finite.
    static std::string from(double value);
    static std::string from(bool value);
    static std::string from(const std::string& value);
    static std::string from(const char* value);
    static std::string from(const F2::UString& value);
    static std::string from(const MVJSONParam& value);
    static std::string from(const std::map<std::string, std::string>& value);

private:
    static std::string fromSigned(int64_t value);
    static std::string fromUnsigned(uint64_t value);
};

namespace detail {
template <typename T>
struct MVJSONToStringHelper {
    static std::string from(const T& value) { return MVJSONToString::from(value); }
};
} // namespace detail

class MVJSONParam {
public:
    MVJSONParam() = default;
    template <typename T>
    MVJSONParam(std::string paramName, const T& paramValue)
        : name(std::move(paramName)), value(detail::MVJSONToStringHelper<T>::from(paramValue))
    {
    }

    std::string name;
    std::string value;
};

class MVJSONWriter {
public:
    static constexpr int kLevels = 50;

    MVJSONWriter();

    template <typename T>
    MVJSONWriter& add(const std::string& key, const T& value)
    {
        return addItem(&key, detail::MVJSONToStringHelper<T>::from(value));
    }
    template <typename T>
    MVJSONWriter& add(const T& value)
    {
        return addItem(nullptr, detail::MVJSONToStringHelper<T>::from(value));
    }
    MVJSONWriter& add(const std::string& key, const char* value) { return addItem(&key, MVJSONToString::from(value)); }
    MVJSONWriter& add(const char* value) { return addItem(nullptr, MVJSONToString::from(value)); }

    MVJSONWriter& beginList(const std::string& key);
    MVJSONWriter& beginList(); // an array inside an array
    MVJSONWriter& endList();
    MVJSONWriter& beginObject();
    MVJSONWriter& beginObject(const std::string& key); // an object as a member
    MVJSONWriter& endObject();

    // False once a container was refused for being nested deeper than the level table, or
    // an end call had nothing to close; what was refused is missing from `text`.
    bool isValid() const { return !m_failed; }

    std::string text;
    std::vector<int32_t> counts;
    int32_t depth = 0;

private:
    MVJSONWriter& addItem(const std::string* key, const std::string& valueText);
    MVJSONWriter& begin(const std::string* key, char bracket);
    MVJSONWriter& end(char bracket);
    void writeSeparatorAndKey(const std::string* key);

    int m_refusedDepth = 0; // containers opened beyond the table and not yet closed
    bool m_failed = false;
};

} // namespace JSON
