#include "f2/core/html/Parser.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <gumbo.h>

#include "mv/utils/MVStringUtils.h"
#include "mv/utils/log/Logger.h"

namespace F2::html {

namespace {

using TagPtr = ParserTagBuilder::TagPtr;

const std::unordered_map<int, TagId>& SUPPORTED_TAGS()
{
    static const std::unordered_map<int, TagId> table = {
        {GUMBO_TAG_H1, H1},       {GUMBO_TAG_H2, H2},         {GUMBO_TAG_H3, H3},
        {GUMBO_TAG_H4, H4},       {GUMBO_TAG_H5, H5},         {GUMBO_TAG_H6, H6},
        {GUMBO_TAG_P, P},         {GUMBO_TAG_BR, BR},         {GUMBO_TAG_B, B},
        {GUMBO_TAG_CODE, B},      {GUMBO_TAG_U, U},           {GUMBO_TAG_S, S},
        {GUMBO_TAG_SPAN, SPAN},   {GUMBO_TAG_STRONG, STRONG}, {GUMBO_TAG_IMG, IMG},
        {GUMBO_TAG_A, A},         {GUMBO_TAG_PRE, PRE},       {GUMBO_TAG_UL, UL},
        {GUMBO_TAG_OL, OL},       {GUMBO_TAG_LI, LI},         {GUMBO_TAG_DIV, DIV},
        {GUMBO_TAG_VIDEO, VIDEO}, {GUMBO_TAG_BLOCKQUOTE, BLOCKQUOTE}, {GUMBO_TAG_I, I},
        {GUMBO_TAG_EM, EM},       {GUMBO_TAG_SUP, SUP},       {GUMBO_TAG_SUB, SUB},
    };
    return table;
}

const GumboVector* childrenOf(const GumboNode* node)
{
    static const GumboVector empty = {nullptr, 0, 0};
    switch (node->type) {
    case GUMBO_NODE_DOCUMENT:
        return &node->v.document.children;
    case GUMBO_NODE_ELEMENT:
        return &node->v.element.children;
    default:
        return &empty;
    }
}

std::string lowered(const std::string& text) { return MVStringUtils::toLowerCase(text); }

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiAlnum(char c) { return isAsciiLetter(c) || (c >= '0' && c <= '9'); }

bool isVoidElement(std::string_view lowerName)
{
    static constexpr std::array<std::string_view, 16> names = {
        "area", "base", "br", "col", "embed", "hr", "img", "input",
        "keygen", "link", "meta", "param", "source", "track", "wbr", "basefont"};
    return std::find(names.begin(), names.end(), lowerName) != names.end();
}

} // namespace

struct ParserTagBuilder::WalkState {
    size_t depth = 0; // of the tags made under the node being walked; the root's children are 1
    int unsupportedSeen = 0;
    bool depthLogged = false;
};

// --- Parser ------------------------------------------------------------------------------

Parser::Parser() : m_root(std::make_shared<Tag>(ROOT)) {}

Parser::Parser(const std::string& html) : Parser(html, true) {}

Parser::Parser(const std::string& html, bool removeUnsupported) { makeFromText(html, removeUnsupported); }

bool Parser::makeFromText(const std::string& html, bool removeUnsupported)
{
    clear();
    m_htmlText = html;
    m_noErrors = ParserTagBuilder::gumboParse(m_htmlText, m_root, !removeUnsupported);
    return m_noErrors;
}

void Parser::clear()
{
    m_root = std::make_shared<Tag>(ROOT);
    m_noErrors = true;
}

bool Parser::removeTag(const TagRemoveData& rule)
{
    if (!m_root)
        return false;
    return ParserTagBuilder::removeTag(m_root, rule);
}

// --- Parsing -----------------------------------------------------------------------------

size_t ParserTagBuilder::safeLength(const std::string& html)
{
    size_t length = std::min(html.size(), Parser::kMaxHtmlLength);
    if (length < html.size())
        while (length > 0 && (static_cast<unsigned char>(html[length]) & 0xC0) == 0x80)
            --length;

    size_t open = 0;
    for (size_t i = 0; i + 1 < length; ++i) {
        if (html[i] != '<')
            continue;
        const char next = html[i + 1];
        if (next == '/') {
            if (i + 2 < length && isAsciiLetter(html[i + 2]) && open > 0)
                --open;
            continue;
        }
        if (!isAsciiLetter(next))
            continue;
        std::string name;
        for (size_t j = i + 1; j < length && isAsciiAlnum(html[j]) && name.size() < 16; ++j)
            name.push_back(static_cast<char>(html[j] | 0x20));
        if (isVoidElement(name))
            continue;
        if (++open > Parser::kMaxOpenTags)
            return i;
    }
    return length;
}

std::string ParserTagBuilder::loggableTag(const std::string& text)
{
    size_t length = std::min(text.size(), kLoggedTagLength);
    if (length < text.size())
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    std::string out = text.substr(0, length);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    if (length < text.size())
        out += "...";
    return out;
}

bool ParserTagBuilder::gumboParse(const std::string& html, TagPtr& root, bool keepUnknown)
{
    const size_t length = safeLength(html);
    if (length < html.size())
        GetLogger()->error("Html text cut from {} to {} bytes", html.size(), length);

    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0; // the errors are never read
    GumboOutput* output = gumbo_parse_with_options(&options, html.data(), length);
    if (!output) {
        GetLogger()->error("Html parse failed!");
        return false;
    }
    WalkState state;
    parseChildren(output->root, root, false, keepUnknown, state);
    gumbo_destroy_output(&options, output);
    if (state.unsupportedSeen > kLoggedTagsPerDocument)
        GetLogger()->error("Removed {} more unsupported tags", state.unsupportedSeen - kLoggedTagsPerDocument);
    purgeTags(root);
    return true;
}

void ParserTagBuilder::parseChildren(GumboNode* node, TagPtr& parent, bool createTag, bool keepUnknown,
                                     WalkState& state)
{
    const GumboVector* children = childrenOf(node);
    if (!createTag) {
        const bool isBody = node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_BODY;
        for (unsigned i = 0; i < children->length; ++i)
            parseChildren(static_cast<GumboNode*>(children->data[i]), parent, isBody, keepUnknown, state);
        return;
    }

    if (state.depth >= Parser::kMaxTagDepth) {
        if (!state.depthLogged) {
            state.depthLogged = true;
            GetLogger()->error("Html tags deeper than {} levels dropped", Parser::kMaxTagDepth);
        }
        return;
    }

    const bool isElement = node->type == GUMBO_NODE_ELEMENT;
    const GumboTag gumboTag = isElement ? node->v.element.tag : GUMBO_TAG_UNKNOWN;
    const bool isText = node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE;

    TagId id = UNKNOWN;
    if (auto it = SUPPORTED_TAGS().find(gumboTag); it != SUPPORTED_TAGS().end()) {
        id = it->second;
    } else if (isText) {
        id = TEXT;
    } else if (!keepUnknown) {
        // The text is untrusted and reaches the log file and the support buffer: cut it, and
        // name only the first few per document.
        if (++state.unsupportedSeen <= kLoggedTagsPerDocument) {
            std::string original;
            if (isElement)
                original.assign(node->v.element.original_tag.data, node->v.element.original_tag.length);
            GetLogger()->error("Removed unsupported tag: {}", loggableTag(original));
        }
        return;
    }

    auto tag = std::make_shared<Parser::Tag>(id);
    if (isElement) {
        tag->m_originalTag.assign(node->v.element.original_tag.data, node->v.element.original_tag.length);
        const GumboVector& attributes = node->v.element.attributes;
        for (unsigned i = 0; i < attributes.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(attributes.data[i]);
            tag->m_attributes.try_emplace(attribute->name, attribute->value);
        }
    }
    tag->m_parent = parent;
    if (isText)
        tag->m_body = node->v.text.text;
    parent->m_children.push_back(tag);

    ++state.depth;
    for (unsigned i = 0; i < children->length; ++i)
        parseChildren(static_cast<GumboNode*>(children->data[i]), tag, true, keepUnknown, state);
    --state.depth;
}

void ParserTagBuilder::purgeTags(TagPtr& tag)
{
    if (tag->m_id == TEXT) {
        std::string cleaned;
        cleaned.reserve(tag->m_body.size());
        for (char c : tag->m_body) {
            if (c == '\t')
                cleaned.push_back(' ');
            else if (c != '\n' && c != '\r')
                cleaned.push_back(c);
        }
        tag->m_body = std::move(cleaned);
    }
    if (auto it = tag->m_attributes.find(css::AttributeName::STYLE); it != tag->m_attributes.end())
        css::parseStyle(it->second, tag->m_styles, &tag->m_styleOrder);

    auto& children = tag->m_children;
    for (size_t i = children.size(); i-- > 0;)
        purgeTags(children[i]);
    // One pass, so a tag with thousands of line-break-only children is not quadratic.
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [](const TagPtr& child) {
                                      return child->m_id == TEXT && child->m_children.empty() &&
                                             child->m_body.empty();
                                  }),
                   children.end());
}

// --- Pruning -----------------------------------------------------------------------------

bool ParserTagBuilder::removeTag(TagPtr& tag, const TagRemoveData& rule)
{
    std::vector<const Parser::Tag*> listed;
    bool removeRest = false;
    for (auto& child : tag->m_children) {
        if (removeRest) {
            listed.push_back(child.get());
            continue;
        }
        bool list = false;
        if (removeTag(child, rule) && rule.removeParent) {
            list = true;
        } else if (child->m_id == rule.tagId) {
            bool parentOk = true;
            if (auto parent = child->getParent(); parent && !rule.parentTagIds.empty())
                parentOk = std::find(rule.parentTagIds.begin(), rule.parentTagIds.end(), parent->m_id) !=
                           rule.parentTagIds.end();
            if (parentOk)
                list = (rule.attributes.empty() && rule.bodies.empty()) ||
                       findAttributeMatch(child, rule.attributes, rule.attributesIgnoreCase) ||
                       findBodyMatch(child, rule.bodies, rule.bodyIgnoreCase);
        }
        if (list) {
            listed.push_back(child.get());
            if (rule.removeFollowing)
                removeRest = true;
        }
    }
    if (listed.empty())
        return false;
    auto& children = tag->m_children;
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [&](const TagPtr& child) {
                                      return std::find(listed.begin(), listed.end(), child.get()) != listed.end();
                                  }),
                   children.end());
    return true;
}

bool ParserTagBuilder::findAttributeMatch(const TagPtr& tag,
                                          const std::unordered_map<std::string, std::string>& patterns,
                                          bool ignoreCase)
{
    for (const auto& [name, value] : tag->m_attributes) {
        const std::string attributeName = ignoreCase ? lowered(name) : name;
        const std::string attributeValue = ignoreCase ? lowered(value) : value;
        for (const auto& [nameFragment, valueFragment] : patterns) {
            if ((nameFragment.empty() || attributeName.find(nameFragment) != std::string::npos) &&
                (valueFragment.empty() || attributeValue.find(valueFragment) != std::string::npos))
                return true;
        }
    }
    return false;
}

bool ParserTagBuilder::findBodyMatch(const TagPtr& tag, const std::vector<std::string>& bodies, bool ignoreCase)
{
    const std::string body = ignoreCase ? lowered(tag->m_body) : tag->m_body;
    for (const auto& fragment : bodies)
        if (fragment.empty() || body.find(fragment) != std::string::npos)
            return true;
    return false;
}

} // namespace F2::html
