#include "f2/core/html/Css.h"

namespace F2::html::css {

const std::unordered_map<int, std::string>& TagName::ID_TO_STRING()
{
    static const std::unordered_map<int, std::string> table = {
        {UNKNOWN, ""}, {ROOT, "root"}, {TEXT, ""},      {H1, "h1"},       {H2, "h2"},
        {H3, "h3"},    {H4, "h4"},     {H5, "h5"},      {H6, "h6"},       {P, "p"},
        {BR, "br"},    {B, "b"},       {U, "u"},        {S, "s"},         {SPAN, "span"},
        {STRONG, "strong"}, {IMG, "img"}, {A, "a"},     {PRE, "pre"},     {UL, "ul"},
        {OL, "ol"},    {LI, "li"},     {DIV, "div"},    {VIDEO, "video"}, {BLOCKQUOTE, "blockquote"},
        {I, "i"},      {EM, "em"},     {SUP, "sup"},    {SUB, "sub"},
    };
    return table;
}

std::string TagName::idToString(int id)
{
    const auto& table = ID_TO_STRING();
    auto it = table.find(id);
    return it == table.end() ? std::string() : it->second;
}

int TagName::stringToId(const std::string& name)
{
    for (const auto& [id, text] : ID_TO_STRING())
        if (text == name)
            return id;
    return 0;
}

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isNameChar(char c) { return isLetter(c) || c == '-' || c == ',' || c == '.' || c == ')'; }

bool isValueStart(char c)
{
    return isLetter(c) || isDigit(c) || c == '"' || c == '\'' || c == '#' || c == '-' || c == '.';
}

// Lower-cases letters and keeps only the characters the style readers understand; runs of
// spaces become one.
std::string toLowerAndPurge(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (isLetter(c)) {
            out.push_back(static_cast<char>(c | 0x20));
        } else if (isDigit(c)) {
            out.push_back(c);
        } else {
            switch (c) {
            case '#': case '%': case '(': case ')': case ',': case '-': case '_': case '.':
                out.push_back(c);
                break;
            case ' ':
                if (out.empty() || out.back() != ' ')
                    out.push_back(c);
                break;
            default:
                break;
            }
        }
    }
    return out;
}

} // namespace

void parseStyle(const std::string& text, Declarations& declarations, std::vector<std::string>* order)
{
    const size_t size = text.size();
    size_t pos = 0;
    while (pos < size) {
        while (pos < size && !isLetter(text[pos]))
            ++pos;
        if (pos >= size)
            return;
        const size_t nameStart = pos;
        while (pos < size && isNameChar(text[pos]))
            ++pos;
        if (pos >= size)
            return;
        const size_t nameEnd = pos;
        ++pos; // the separator, whatever it is
        while (pos < size && !isValueStart(text[pos]))
            ++pos;
        if (pos >= size)
            return;
        size_t valueStart = pos;
        size_t valueEnd;
        size_t next;
        if (text[pos] == '"' || text[pos] == '\'') {
            valueStart = pos + 1;
            const size_t close = text.find(text[pos], valueStart);
            valueEnd = close == std::string::npos ? size : close;
            next = close == std::string::npos ? size : close + 1;
        } else {
            const size_t semicolon = text.find(';', pos);
            valueEnd = semicolon == std::string::npos ? size : semicolon;
            next = semicolon == std::string::npos ? size : semicolon + 1;
        }
        std::string name = toLowerAndPurge(std::string_view(text).substr(nameStart, nameEnd - nameStart));
        std::string value = toLowerAndPurge(std::string_view(text).substr(valueStart, valueEnd - valueStart));
        auto [it, added] = declarations.try_emplace(std::move(name), std::move(value));
        if (added && order)
            order->push_back(it->first);
        pos = next;
    }
}

} // namespace F2::html::css
