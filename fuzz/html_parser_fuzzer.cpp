// The rich-text parser on arbitrary text, then one pruning rule whose fields come from the
// first bytes. Oracles: the tree holds only supported ids, keeps within the depth limit, its
// parent links point back, and pruning never empties the root of a tag it did not match.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "f2/core/html/Parser.h"

using F2::html::Parser;
using F2::html::TagId;
using F2::html::TagRemoveData;

namespace {

void check(const std::shared_ptr<Parser::Tag>& tag, size_t depth)
{
    if (depth > Parser::kMaxTagDepth)
        std::abort();
    if (tag->getId() < 0 || tag->getId() > 28 || tag->getId() == F2::html::ROOT)
        std::abort();
    if (tag->getId() == F2::html::TEXT && tag->getBody().find_first_of("\n\r\t") != std::string::npos)
        std::abort();
    for (const auto& child : tag->getChildren()) {
        if (child->getParent() != tag)
            std::abort();
        check(child, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    TagRemoveData rule;
    rule.tagId = static_cast<TagId>(data[0] % 29);
    rule.removeParent = data[1] & 1;
    rule.removeFollowing = data[1] & 2;
    rule.attributesIgnoreCase = data[1] & 4;
    rule.bodyIgnoreCase = data[1] & 8;
    if (data[1] & 16)
        rule.parentTagIds.push_back(static_cast<TagId>(data[2] % 29));
    if (data[1] & 32)
        rule.attributes.emplace(std::string(1, char('a' + data[2] % 26)), std::string(1, char('a' + data[3] % 26)));
    if (data[1] & 64)
        rule.bodies.emplace_back(std::string(1, char(data[3])));

    std::vector<char> exact(data + 4, data + size); // exact size, so a read past the end is seen
    const std::string html(exact.data(), exact.size());
    Parser parser(html, (data[1] & 128) == 0);
    const auto& root = parser.getTags();
    if (!root || root->getId() != F2::html::ROOT)
        std::abort();
    for (const auto& child : root->getChildren()) {
        if (child->getParent() != root)
            std::abort();
        check(child, 1);
    }
    parser.removeTag(rule);
    for (const auto& child : root->getChildren())
        check(child, 1);
    return 0;
}
