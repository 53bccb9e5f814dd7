#include "f2/core/model/testing/IdentityOracle.h"

#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>

#include "f2/core/model/testing/ModelChecker.h"

namespace F2::testing {

IdentityOracle::IdentityOracle(const ModelBase& model, Identity identity)
    : m_model(model)
    , m_identity(std::move(identity))
{
}

void IdentityOracle::hold(const ModelIndex& index)
{
    if (!index.isValid())
        return;
    m_held.push_back(Held{ModelIndexPersistent(index), m_identity(index)});
}

void IdentityOracle::rebase()
{
    for (Held& held : m_held)
        if (held.index.isValid())
            held.identity = m_identity(held.index);
}

std::size_t IdentityOracle::liveCount() const
{
    return static_cast<std::size_t>(
        std::count_if(m_held.begin(), m_held.end(), [](const Held& held) { return held.index.isValid(); }));
}

void IdentityOracle::collect(const ModelIndex& parent, int depth, std::vector<std::string>& out) const
{
    if (depth > 64)
        return;
    const int rows = m_model.getRowCount(parent);
    const int columns = m_model.getColumnCount(parent);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const ModelIndex index = m_model.getIndex(r, c, parent);
            if (!index.isValid())
                continue;
            out.push_back(m_identity(index));
            if (m_model.hasChildren(index))
                collect(index, depth + 1, out);
        }
    }
}

std::vector<std::string> IdentityOracle::check() const
{
    std::vector<std::string> errors;
    std::vector<std::string> present;
    collect(ModelIndex(), 0, present);
    const std::unordered_set<std::string> presentSet(present.begin(), present.end());
    for (const Held& held : m_held) {
        if (held.identity.empty())
            continue;
        if (held.index.isValid()) {
            const ModelIndex now = held.index;
            if (now.getModel() != &m_model)
                errors.push_back(fmt::format("persistent index of {} names another model", held.identity));
            else if (const std::string identity = m_identity(now); identity != held.identity)
                errors.push_back(fmt::format("persistent index of {} now at {} names {}", held.identity,
                                             describe(now), identity));
        } else if (presentSet.count(held.identity)) {
            errors.push_back(fmt::format("persistent index of {} died while its item is still there", held.identity));
        }
    }
    return errors;
}

} // namespace F2::testing
