#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "f2/core/html/Css.h"

struct GumboInternalNode;

namespace F2::html {

// One pruning rule of the HTML view, applied to a parsed tree with Parser::removeTag.
struct TagRemoveData {
    bool removeParent = false;
    bool attributesIgnoreCase = false;
    bool bodyIgnoreCase = false;
    bool removeFollowing = false;
    TagId tagId = UNKNOWN;
    std::vector<TagId> parentTagIds;
    std::unordered_map<std::string, std::string> attributes;
    std::vector<std::string> bodies;
};

// Turns an HTML text into a tree of the tags the rich-text engine supports. Rich text comes
// from chat, news and notifications, so the text is cut to kMaxHtmlLength and to at most
// kMaxOpenTags nested start tags before the HTML library sees it (its tree building slows
// with the square of the nesting), and the tree keeps tags down to kMaxTagDepth levels: every
// recursive walk of the tree, here and in the layout, stays within that.
//
// Threads: the frame thread.
class Parser {
public:
    static constexpr size_t kMaxHtmlLength = 256 * 1024;
    static constexpr size_t kMaxOpenTags = 1024;
    static constexpr size_t kMaxTagDepth = 128;

    class Tag {
    public:
        Tag() = default;
        explicit Tag(TagId id) : m_id(id) {}

        TagId getId() const { return m_id; }
        const std::string& getOriginalTag() const { return m_originalTag; }
        const std::string& getBody() const { return m_body; }
        const std::unordered_map<std::string, std::string>& getAttributes() const { return m_attributes; }
        const Declarations& getStyles() const { return m_styles; }
        // The names of getStyles() in the order the style attribute declares them.
        const std::vector<std::string>& getStyleOrder() const { return m_styleOrder; }
        const std::vector<std::shared_ptr<Tag>>& getChildren() const { return m_children; }
        std::shared_ptr<Tag> getParent() const { return m_parent.lock(); }

    private:
        friend class ParserTagBuilder;
        TagId m_id = UNKNOWN;
        std::string m_originalTag;
        std::string m_body;
        std::unordered_map<std::string, std::string> m_attributes;
        Declarations m_styles;
        std::vector<std::string> m_styleOrder;
        std::vector<std::shared_ptr<Tag>> m_children;
        std::weak_ptr<Tag> m_parent;
    };

    Parser();
    explicit Parser(const std::string& html);
    Parser(const std::string& html, bool removeUnsupported);

    // Parses a new text into a fresh root; returns isNoErrors().
    bool makeFromText(const std::string& html, bool removeUnsupported);
    void clear();

    bool isNoErrors() const { return m_noErrors; }
    const std::shared_ptr<Tag>& getTags() const { return m_root; }
    std::shared_ptr<Tag>& getTags() { return m_root; }
    const std::string& getHtmlText() const { return m_htmlText; }

    // Applies one pruning rule to the whole tree; true when a child of the root was removed.
    bool removeTag(const TagRemoveData& rule);

private:
    std::shared_ptr<Tag> m_root;
    std::string m_htmlText;
    bool m_noErrors = true;
};

// The walking, cleaning and filtering steps of Parser.
class ParserTagBuilder {
public:
    using TagPtr = std::shared_ptr<Parser::Tag>;

    static bool gumboParse(const std::string& html, TagPtr& root, bool keepUnknown);
    static void purgeTags(TagPtr& tag);
    static bool removeTag(TagPtr& tag, const TagRemoveData& rule);
    static bool findAttributeMatch(const TagPtr& tag, const std::unordered_map<std::string, std::string>& patterns,
                                   bool ignoreCase);
    static bool findBodyMatch(const TagPtr& tag, const std::vector<std::string>& bodies, bool ignoreCase);

    // The prefix of `html` handed to the HTML library: at most kMaxHtmlLength bytes, ended
    // at a character boundary, and cut before the start tag that would open more than
    // kMaxOpenTags elements (a count that overestimates the real nesting, never under).
    static size_t safeLength(const std::string& html);
    // A start-tag text fit for the log: at most kLoggedTagLength bytes ended at a character
    // boundary, control characters as spaces.
    static std::string loggableTag(const std::string& text);

    static constexpr size_t kLoggedTagLength = 48;
    static constexpr int kLoggedTagsPerDocument = 4;

private:
    struct WalkState;
    static void parseChildren(GumboInternalNode* node, TagPtr& parent, bool createTag, bool keepUnknown,
                              WalkState& state);
};

} // namespace F2::html
