#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// PCRE2's public types, declared here so that users of the wrapper need not see pcre2.h.
struct pcre2_real_code_8;

namespace F2 {

// One compiled PCRE2 pattern with value semantics. Matches are reported as views into the
// searched text; they stay valid only while that text lives unchanged.
//
// Patterns may come from the server (editor grammars), so every match runs under match,
// depth and heap limits: a runaway pattern fails with a logged error instead of hanging
// the frame thread.
class regex {
public:
    // Utf8: the pattern and the subjects are UTF-8 (the default). Bytes: both are plain
    // bytes, for texts that may not be valid UTF-8 (chat text searched for links).
    enum class Encoding { Utf8, Bytes };

    struct sub_match {
        const char* first = nullptr;
        const char* second = nullptr;
        bool matched = false;

        size_t length() const { return matched ? static_cast<size_t>(second - first) : 0; }
        bool empty() const { return !matched || first == second; }
        std::string_view str() const { return empty() ? std::string_view{} : std::string_view(first, length()); }
        operator std::string_view() const { return str(); }
    };

    struct match_result {
        sub_match prefixMatch;
        sub_match suffixMatch;
        std::vector<sub_match> groups;
        bool isReady = false;

        size_t size() const { return groups.size(); }
        bool empty() const { return groups.empty(); }
        bool ready() const { return isReady; }
        size_t length(size_t i) const { return i < groups.size() ? groups[i].length() : 0; }
        std::string_view str(size_t i) const { return i < groups.size() ? groups[i].str() : std::string_view{}; }
        // Offset from the start of the searched text; a group that took no part in the
        // match answers -1, as does an empty result.
        std::ptrdiff_t position(size_t i) const;
        sub_match operator[](size_t i) const { return i < groups.size() ? groups[i] : sub_match{}; }
        sub_match prefix() const { return prefixMatch; }
        sub_match suffix() const { return suffixMatch; }
        std::vector<sub_match>::const_iterator begin() const { return groups.begin(); }
        std::vector<sub_match>::const_iterator end() const { return groups.end(); }
    };

    regex() = default;
    explicit regex(std::string_view pattern, Encoding encoding = Encoding::Utf8);
    regex(const regex& other);
    regex(regex&& other) noexcept;
    regex& operator=(const regex& other);
    regex& operator=(regex&& other) noexcept;
    ~regex();

    void reset();
    bool isValid() const { return m_code != nullptr; }

    // The whole text must match.
    bool match(std::string_view text, match_result& result) const;
    // The first match anywhere in the text.
    bool search(std::string_view text, match_result& result) const;
    // The last of the successive non-overlapping matches.
    bool rsearch(std::string_view text, match_result& result) const;
    size_t count(std::string_view text) const;

    bool pcreMatch(std::string_view text, match_result& result, uint32_t options) const;

    // Limits every match runs under; a match that exceeds one fails with a logged error.
    static constexpr uint32_t kMatchLimit = 5'000'000;
    static constexpr uint32_t kDepthLimit = 250'000;
    static constexpr uint32_t kHeapLimitKiB = 64 * 1024;

private:
    // The walk shared by rsearch and count: successive matches, each searched in the rest
    // of the text after the previous one. An empty match steps one character further so
    // the walk always ends.
    template <typename OnMatch>
    bool walk(std::string_view text, match_result& result, OnMatch onMatch) const;

    pcre2_real_code_8* m_code = nullptr;
    Encoding m_encoding = Encoding::Utf8;
};

} // namespace F2
