#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "f2/core/model/ModelBase.h"

namespace F2::testing {

// Describes an index for messages: "root" or "row,column".
std::string describe(const ModelIndex& index);

// Follows a model's notifications and checks that it keeps the change protocol: begin and end
// come in pairs with the same arguments and are not nested, counts change by what was announced,
// and, when an identity role is given, the rows under the changed parent are the old ones with
// the announced rows added, removed or moved. After every end it walks the whole model: indexes
// are stable, children name their parent, and hasChildren agrees with the counts.
class ModelChecker {
public:
    explicit ModelChecker(ModelBase& model, std::string identityRole = {});
    ModelChecker(const ModelChecker&) = delete;
    ModelChecker& operator=(const ModelChecker&) = delete;

    void checkStructure();
    const std::vector<std::string>& errors() const noexcept { return m_errors; }
    bool ok() const noexcept { return m_errors.empty(); }
    void clearErrors() { m_errors.clear(); }

private:
    struct Open {
        std::string kind;
        ModelIndex parent;
        int first = 0;
        int last = 0;
        int destination = 0;
        int countBefore = 0;
        int destinationCountBefore = 0;
        std::vector<std::string> rowsBefore;
        std::vector<std::string> destinationRowsBefore;
        std::optional<ModelIndexPersistent> sourceParent;
        std::optional<ModelIndexPersistent> destinationParent;
    };

    void begin(Open open);
    std::optional<Open> end(const std::string& kind, const ModelIndex& parent, int first, int last);
    std::vector<std::string> rowsOf(const ModelIndex& parent) const;
    void checkRows(const std::string& what, const std::vector<std::string>& expected, const ModelIndex& parent);
    void walk(const ModelIndex& parent, int depth, int& budget);
    void fail(std::string message);

    ModelBase& m_model;
    std::string m_identityRole;
    std::optional<Open> m_open;
    std::vector<std::string> m_errors;
    connection_manager m_connections;
};

} // namespace F2::testing
