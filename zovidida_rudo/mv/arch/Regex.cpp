#include "mv/arch/Regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <utility>

#include "mv/utils/log/Logger.h"

namespace F2 {

namespace {

std::string errorMessage(int code)
{
    PCRE2_UCHAR buffer[256];
    int length = pcre2_get_error_message(code, buffer, sizeof(buffer));
    if (length < 0)
        return {};
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
}

// Shared by every match: PCRE2 only reads a match context while matching.
const pcre2_match_context* matchContext()
{
    static const auto context = [] {
        std::unique_ptr<pcre2_match_context, decltype(&pcre2_match_context_free)> ctx(
            pcre2_match_context_create(nullptr), &pcre2_match_context_free);
        if (ctx) {
            pcre2_set_match_limit(ctx.get(), regex::kMatchLimit);
            pcre2_set_depth_limit(ctx.get(), regex::kDepthLimit);
            pcre2_set_heap_limit(ctx.get(), regex::kHeapLimitKiB);
        }
        return ctx;
    }();
    return context.get();
}

// Length of the character starting at p: one byte unless p starts a well-formed
// multi-byte UTF-8 sequence that fits before end.
size_t characterLength(const char* p, const char* end, regex::Encoding encoding)
{
    if (encoding == regex::Encoding::Bytes)
        return 1;
    auto lead = static_cast<unsigned char>(*p);
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length > static_cast<size_t>(end - p))
        return 1;
    for (size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80)
            return 1;
    return length;
}

} // namespace

std::ptrdiff_t regex::match_result::position(size_t i) const
{
    if (groups.empty())
        return -1;
    if (i >= groups.size())
        return suffixMatch.first - prefixMatch.first;
    if (!groups[i].matched)
        return -1;
    return groups[i].first - prefixMatch.first;
}

regex::regex(std::string_view pattern, Encoding encoding)
    : m_encoding(encoding)
{
    if (pattern.empty())
        return;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    uint32_t options = encoding == Encoding::Utf8 ? PCRE2_UTF : 0;
    m_code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options,
                           &errorCode, &errorOffset, nullptr);
    if (!m_code)
        GetLogger()->error("Error compiling '{}' at symbol {}: [{}] {}", pattern, errorOffset, errorCode,
                           errorMessage(errorCode));
}

regex::regex(const regex& other)
    : m_code(other.m_code ? pcre2_code_copy_with_tables(other.m_code) : nullptr)
    , m_encoding(other.m_encoding)
{
}

regex::regex(regex&& other) noexcept
    : m_code(std::exchange(other.m_code, nullptr))
    , m_encoding(other.m_encoding)
{
}

regex& regex::operator=(const regex& other)
{
    if (this != &other) {
        reset();
        m_code = other.m_code ? pcre2_code_copy_with_tables(other.m_code) : nullptr;
        m_encoding = other.m_encoding;
    }
    return *this;
}

regex& regex::operator=(regex&& other) noexcept
{
    std::swap(m_code, other.m_code);
    std::swap(m_encoding, other.m_encoding);
    return *this;
}

regex::~regex()
{
    reset();
}

void regex::reset()
{
    pcre2_code_free(m_code);
    m_code = nullptr;
}

bool regex::match(std::string_view text, match_result& result) const
{
    return pcreMatch(text, result, PCRE2_ANCHORED | PCRE2_ENDANCHORED);
}

bool regex::search(std::string_view text, match_result& result) const
{
    return pcreMatch(text, result, 0);
}

template <typename OnMatch>
bool regex::walk(std::string_view text, match_result& result, OnMatch onMatch) const
{
    if (!search(text, result))
        return false;
    onMatch();
    const char* end = text.data() + text.size();
    for (;;) {
        const char* rest = result.suffixMatch.first;
        if (rest == end)
            break;
        if (result.groups.front().first == result.groups.front().second)
            rest += characterLength(rest, end, m_encoding);
        if (rest == end)
            break;
        if (!search(std::string_view(rest, static_cast<size_t>(end - rest)), result))
            break;
        onMatch();
    }
    result.prefixMatch.first = text.data();
    return true;
}

bool regex::rsearch(std::string_view text, match_result& result) const
{
    return walk(text, result, [] {});
}

size_t regex::count(std::string_view text) const
{
    match_result result;
    size_t matches = 0;
    walk(text, result, [&matches] { ++matches; });
    return matches;
}

bool regex::pcreMatch(std::string_view text, match_result& result, uint32_t options) const
{
    if (!m_code)
        return false;

    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create_from_pattern(m_code, nullptr), &pcre2_match_data_free);
    if (!data)
        return false;

    // PCRE2 wants a non-null subject even when it is empty.
    static const char emptySubject[1] = {};
    const char* subject = text.data() ? text.data() : emptySubject;
    int rc = pcre2_match(m_code, reinterpret_cast<PCRE2_SPTR>(subject), text.size(), 0, options, data.get(),
                         const_cast<pcre2_match_context*>(matchContext()));
    if (rc == PCRE2_ERROR_NOMATCH)
        return false;
    if (rc < 0) {
        GetLogger()->error("Match failed: [{}] {}", rc, errorMessage(rc));
        return false;
    }

    const uint32_t pairs = pcre2_get_ovector_count(data.get());
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    result.groups.clear();
    result.groups.reserve(pairs);
    for (uint32_t i = 0; i < pairs; ++i) {
        PCRE2_SIZE begin = ovector[2 * i];
        PCRE2_SIZE end = ovector[2 * i + 1];
        if (begin == PCRE2_UNSET) {
            result.groups.push_back(sub_match{});
            continue;
        }
        // \K can report a start after the end; treat such a piece as empty at its end.
        if (end < begin)
            begin = end;
        result.groups.push_back(sub_match{subject + begin, subject + end, true});
    }
    const sub_match& whole = result.groups.front();
    result.prefixMatch = sub_match{subject, whole.first, true};
    result.suffixMatch = sub_match{whole.second, subject + text.size(), true};
    result.isReady = true;
    return true;
}

} // namespace F2
