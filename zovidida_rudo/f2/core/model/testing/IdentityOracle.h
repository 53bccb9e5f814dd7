#pragma once

#include <functional>
#include <string>
#include <vector>

#include "f2/core/model/ModelBase.h"

namespace F2::testing {

// Holds persistent indexes together with the identity of the item each was taken on, and checks
// that every live one still names that item and every dead one names an item that is gone.
// Identities come from the caller (usually a role holding a unique id) and must be unique.
class IdentityOracle {
public:
    using Identity = std::function<std::string(const ModelIndex&)>;

    IdentityOracle(const ModelBase& model, Identity identity);

    void hold(const ModelIndex& index);
    // Takes the current items as the expected ones (after a change that keeps positions, not items).
    void rebase();
    void clear() { m_held.clear(); }
    std::vector<std::string> check() const;
    std::size_t size() const noexcept { return m_held.size(); }
    std::size_t liveCount() const;
    const ModelIndexPersistent& at(std::size_t i) const { return m_held[i].index; }

private:
    struct Held {
        ModelIndexPersistent index;
        std::string identity;
    };
    void collect(const ModelIndex& parent, int depth, std::vector<std::string>& out) const;

    const ModelBase& m_model;
    Identity m_identity;
    std::vector<Held> m_held;
};

} // namespace F2::testing
