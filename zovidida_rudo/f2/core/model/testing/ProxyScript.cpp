#include "f2/core/model/testing/ProxyScript.h"

#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>

#include "f2/core/model/ModelItemsList.h"
#include "f2/core/model/ModelItemsTree.h"
#include "f2/core/model/ModelSortFilterProxy.h"
#include "f2/core/model/testing/ModelChecker.h"
#include "f2/core/model/testing/ScriptBytes.h"

namespace F2::testing {

namespace {

constexpr std::string_view kId = "id";
constexpr int kMaxSteps = 250;
constexpr int kMaxRows = 40;

// Rows without a key are hidden; of the others, those whose key leaves `reject` modulo
// `modulus` pass (a negative reject passes them all).
class ScriptProxy : public ModelSortFilterProxy {
public:
    explicit ScriptProxy(ModelBase* source)
        : ModelSortFilterProxy(source)
    {
    }
    bool filterAcceptsRow(int row, const ModelIndex& parent) const override
    {
        const ModelBase* src = getSourceModel();
        return src && passes(src->getData(src->getIndex(row, 0, parent), Role::Display));
    }
    bool passes(const ModelValue& key) const
    {
        if (key.isEmpty())
            return false;
        return reject < 0 || key.getInt32(0) % modulus != reject;
    }
    int modulus = 2;
    int reject = -1;
};

struct Row {
    std::string id;
    int key = 0;
    friend bool operator==(const Row&, const Row&) = default;
};

std::string text(const std::vector<Row>& rows)
{
    std::string out;
    for (const Row& row : rows)
        out += fmt::format("{}:{} ", row.id, row.key);
    return out;
}

Row rowAt(const ModelBase& model, int row)
{
    const ModelIndex index = model.getIndex(row, 0, {});
    return Row { index.getData(kId).getAsString(""), index.getData(Role::Display).getInt32(-1) };
}

std::vector<Row> rowsOf(const ModelBase& model)
{
    std::vector<Row> out;
    for (int r = 0; r < model.getRowCount({}); ++r)
        out.push_back(rowAt(model, r));
    return out;
}

// The proxy's rows as its listeners know them: changed only by its notifications.
class Mirror {
public:
    explicit Mirror(ModelSortFilterProxy& proxy)
        : m_proxy(proxy)
        , m_rows(rowsOf(proxy))
    {
        m_connections.connect(proxy.endInsertRowsSignal, [this](const ModelIndex& parent, int first, int last) {
            if (parent.isValid())
                return;
            for (int r = first; r <= last; ++r)
                m_rows.insert(m_rows.begin() + std::min<int>(r, static_cast<int>(m_rows.size())), rowAt(m_proxy, r));
        });
        m_connections.connect(proxy.beginRemoveRowsSignal, [this](const ModelIndex& parent, int first, int last) {
            if (parent.isValid() || last >= static_cast<int>(m_rows.size()))
                return;
            m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        });
        m_connections.connect(proxy.beforeLayoutChangedSignal, [this](const ModelBase::PersistentList&) {
            // Keys may have changed already (a data change that moves a row); the items may not.
            const std::vector<Row> now = rowsOf(m_proxy);
            bool same = now.size() == m_rows.size();
            for (std::size_t i = 0; same && i < now.size(); ++i)
                same = now[i].id == m_rows[i].id;
            if (!same)
                m_errors.push_back("a layout change begins on rows the mirror does not hold: [" + text(m_rows)
                    + "] now [" + text(now) + "]");
        });
        m_connections.connect(
            proxy.afterLayoutChangedSignal, [this](const ModelBase::PersistentList&) { m_rows = rowsOf(m_proxy); });
        m_connections.connect(proxy.endResetSignal, [this] { m_rows = rowsOf(m_proxy); });
        m_connections.connect(
            proxy.dataChangedSignal, [this](const ModelIndex& topLeft, const ModelIndex& bottomRight) {
                for (int r = topLeft.getRow(); r <= bottomRight.getRow() && r < static_cast<int>(m_rows.size()); ++r)
                    m_rows[static_cast<std::size_t>(r)] = rowAt(m_proxy, r);
            });
    }
    const std::vector<Row>& rows() const { return m_rows; }
    std::vector<std::string>& errors() { return m_errors; }

private:
    ModelSortFilterProxy& m_proxy;
    std::vector<Row> m_rows;
    std::vector<std::string> m_errors;
    connection_manager m_connections;
};

struct Held {
    ModelIndexPersistent index;
    std::string id;
};

} // namespace

std::vector<std::string> RunProxyScript(const std::uint8_t* data, std::size_t size)
{
    ScriptBytes bytes(data, size);
    ModelItemsList list;
    list.setSortRole(Role::Display);
    ScriptProxy proxy(&list);
    ModelChecker checker(proxy, std::string(kId));
    Mirror mirror(proxy);
    std::vector<Held> held;
    std::vector<std::string> errors;
    int nextId = 0;

    const auto fill = [&](int row) {
        const ModelIndex index = list.getIndex(row, 0, {});
        list.setData(index, fmt::format("r{}", nextId++), kId);
        list.setData(index, bytes.below(8), Role::Display);
    };

    for (int step = 0; step < kMaxSteps && !bytes.done() && errors.empty(); ++step) {
        const int n = list.getRowCount({});
        const int shown = proxy.getRowCount({});
        std::string what;
        switch (bytes.below(13)) {
        case 0:
        case 1: {
            const int at = bytes.below(n + 1);
            const int count = 1 + bytes.below(4);
            what = fmt::format("source insertRows({}, {})", at, count);
            if (n + count > kMaxRows || !list.insertRows(at, count, {}))
                break;
            for (int i = 0; i < count; ++i)
                fill(at + i);
            break;
        }
        case 2: {
            if (n == 0)
                break;
            const int at = bytes.below(n);
            const int count = 1 + bytes.below(std::min(4, n - at));
            what = fmt::format("source removeRows({}, {})", at, count);
            list.removeRows(at, count, {});
            break;
        }
        case 3: {
            if (n == 0)
                break;
            const int first = bytes.below(n);
            const int count = 1 + bytes.below(std::min(3, n - first));
            const int destination = bytes.below(n + 1);
            what = fmt::format("source moveRows({}, {}, {})", first, count, destination);
            list.moveRows({}, first, count, {}, destination);
            break;
        }
        case 4:
        case 5: {
            if (n == 0)
                break;
            const int at = bytes.below(n);
            const int key = bytes.below(8);
            what = fmt::format("source setData({}, {})", at, key);
            list.setData(list.getIndex(at, 0, {}), key, Role::Display);
            break;
        }
        case 6: {
            const int choice = bytes.below(3);
            what = fmt::format("sort {}", choice);
            proxy.sort(choice == 2 ? -1 : 0, choice == 1 ? ModelBase::Descending : ModelBase::Ascending);
            break;
        }
        case 7:
            proxy.modulus = 2 + bytes.below(3);
            proxy.reject = bytes.below(proxy.modulus + 1) - 1;
            what = fmt::format("filter {} {}", proxy.modulus, proxy.reject);
            proxy.invalidateFilter();
            break;
        case 8: {
            if (shown == 0)
                break;
            const int at = bytes.below(shown);
            const int count = 1 + bytes.below(std::min(4, shown - at));
            what = fmt::format("proxy removeRows({}, {})", at, count);
            if (!proxy.removeRows(at, count, {}))
                errors.push_back(what + " refused");
            break;
        }
        case 9:
            what = "source sort";
            list.sort(0, bytes.below(2) ? ModelBase::Descending : ModelBase::Ascending);
            // The value list leaves persistent indexes on their row numbers through its sort,
            // so what the proxy's held ones name afterwards is not the proxy's to keep.
            held.clear();
            break;
        case 10: {
            if (shown == 0)
                break;
            const int at = bytes.below(shown);
            const int key = bytes.below(8);
            what = fmt::format("proxy setData({}, {})", at, key);
            proxy.setData(proxy.getIndex(at, 0, {}), key, Role::Display);
            break;
        }
        case 11: {
            const int at = bytes.below(shown + 1);
            what = fmt::format("proxy insertRows({})", at);
            if (n + 1 > kMaxRows)
                break;
            const int sourceRow = at < shown ? proxy.mapToSource(proxy.getIndex(at, 0, {})).getRow() : n;
            if (!proxy.insertRows(at, 1, {}))
                errors.push_back(what + " refused");
            else
                fill(sourceRow);
            break;
        }
        default:
            if (bytes.below(8) == 0) {
                what = "source reset";
                list.reset();
            } else {
                what = "hold";
                for (int i = 0; i < 3 && shown > 0; ++i) {
                    const ModelIndex index = proxy.getIndex(bytes.below(shown), 0, {});
                    held.push_back(Held { ModelIndexPersistent(index), index.getData(kId).getAsString("") });
                }
            }
            break;
        }

        const std::string at = fmt::format("step {} {}: ", step, what);
        for (const auto& e : checker.errors())
            errors.push_back(at + e);
        for (const auto& e : mirror.errors())
            errors.push_back(at + "mirror: " + e);
        checker.clearErrors();
        mirror.errors().clear();

        std::vector<Row> expected;
        for (const Row& row : rowsOf(list))
            if (proxy.passes(row.key >= 0 ? ModelValue(row.key) : ModelValue()))
                expected.push_back(row);
        if (proxy.getSortColumn() == 0) {
            const bool descending = proxy.getSortOrder() == ModelBase::Descending;
            std::stable_sort(expected.begin(), expected.end(),
                [descending](const Row& a, const Row& b) { return descending ? b.key < a.key : a.key < b.key; });
        }
        const std::vector<Row> actual = rowsOf(proxy);
        if (actual != expected)
            errors.push_back(at + "proxy [" + text(actual) + "] expected [" + text(expected) + "]");
        if (mirror.rows() != actual)
            errors.push_back(at + "mirror [" + text(mirror.rows()) + "] proxy [" + text(actual) + "]");

        std::unordered_set<std::string> present;
        for (const Row& row : actual)
            present.insert(row.id);
        for (auto it = held.begin(); it != held.end();) {
            if (it->index.isValid()) {
                const std::string now = it->index.toIndex().getData(kId).getAsString("");
                if (now != it->id)
                    errors.push_back(at + fmt::format("persistent index of {} names {}", it->id, now));
                ++it;
            } else {
                if (present.count(it->id) && what != "source reset")
                    errors.push_back(at + fmt::format("persistent index of {} died while it is shown", it->id));
                it = held.erase(it);
            }
        }
    }
    return errors;
}

namespace {

// Expected rows under a source parent: those that pass, or with recursive filtering have a
// passing row one level down, stably sorted when the proxy sorts.
void expectTree(const ModelItemsTree& tree, const ScriptProxy& proxy, const ModelIndex& sourceParent,
    const ModelIndex& proxyParent, int depth, const std::string& at, std::vector<std::string>& errors)
{
    if (depth > 4 || !errors.empty())
        return;
    const auto keyOf = [&](const ModelIndex& index) { return index.getData(Role::Display); };
    std::vector<std::pair<ModelIndex, int>> expected;
    for (int r = 0; r < tree.getRowCount(sourceParent); ++r) {
        const ModelIndex index = tree.getIndex(r, 0, sourceParent);
        bool pass = proxy.passes(keyOf(index));
        if (!pass && proxy.isRecursiveFiltering())
            for (int j = 0; j < tree.getRowCount(index) && !pass; ++j)
                pass = proxy.passes(keyOf(tree.getIndex(j, 0, index)));
        if (pass)
            expected.emplace_back(index, keyOf(index).getInt32(-1));
    }
    if (proxy.getSortColumn() == 0) {
        const bool descending = proxy.getSortOrder() == ModelBase::Descending;
        std::stable_sort(expected.begin(), expected.end(), [descending](const auto& a, const auto& b) {
            return descending ? b.second < a.second : a.second < b.second;
        });
    }
    std::vector<std::string> want;
    for (const auto& e : expected)
        want.push_back(e.first.getData(kId).getAsString(""));
    std::vector<std::string> have;
    for (int r = 0; r < proxy.getRowCount(proxyParent); ++r)
        have.push_back(proxy.getIndex(r, 0, proxyParent).getData(kId).getAsString(""));
    if (have != want) {
        errors.push_back(at
            + fmt::format("under {}: proxy [{}] expected [{}]",
                sourceParent.isValid() ? sourceParent.getData(kId).getAsString("") : "root", fmt::join(have, " "),
                fmt::join(want, " ")));
        return;
    }
    for (int r = 0; r < proxy.getRowCount(proxyParent); ++r) {
        const ModelIndex child = proxy.getIndex(r, 0, proxyParent);
        expectTree(tree, proxy, proxy.mapToSource(child), child, depth + 1, at, errors);
    }
}

} // namespace

std::vector<std::string> RunProxyTreeScript(const std::uint8_t* data, std::size_t size)
{
    ScriptBytes bytes(data, size);
    ModelItemsTree tree(0, 0);
    ScriptProxy proxy(&tree);
    ModelChecker checker(proxy, std::string(kId));
    std::vector<Held> held;
    std::vector<std::string> errors;
    int nextId = 0;
    std::vector<ModelIndex> parents;
    const auto collectParents = [&] {
        parents.assign(1, ModelIndex());
        for (int r = 0; r < tree.getRowCount({}); ++r) {
            const ModelIndex top = tree.getIndex(r, 0, {});
            parents.push_back(top);
            for (int j = 0; j < tree.getRowCount(top); ++j)
                parents.push_back(tree.getIndex(j, 0, top));
        }
    };

    for (int step = 0; step < kMaxSteps && !bytes.done() && errors.empty(); ++step) {
        collectParents();
        const ModelIndex parent = parents[static_cast<std::size_t>(bytes.below(static_cast<int>(parents.size())))];
        const int n = tree.getRowCount(parent);
        std::string what;
        switch (bytes.below(10)) {
        case 0:
        case 1: {
            const int at = bytes.below(n + 1);
            const int count = 1 + bytes.below(2);
            what = fmt::format("insertRows({}, {})", at, count);
            if (n + count > 8)
                break;
            if (!tree.insertRows(at, count, parent))
                break;
            if (tree.getColumnCount(parent) == 0)
                tree.insertColumns(0, 1, parent);
            for (int i = 0; i < count; ++i) {
                const ModelIndex index = tree.getIndex(at + i, 0, parent);
                tree.setData(index, fmt::format("t{}", nextId++), kId);
                // Every row gets a key: rows shown only for a passing child must still sort by
                // a strict order, which an empty value does not give.
                tree.setData(index, bytes.below(8), Role::Display);
            }
            break;
        }
        case 2: {
            if (n == 0)
                break;
            const int at = bytes.below(n);
            what = fmt::format("removeRows({})", at);
            tree.removeRows(at, 1, parent);
            break;
        }
        case 3:
        case 4: {
            if (n == 0)
                break;
            const int at = bytes.below(n);
            const int key = bytes.below(8);
            what = fmt::format("setData({}, {})", at, key);
            tree.setData(tree.getIndex(at, 0, parent), key, Role::Display);
            break;
        }
        case 5: {
            if (n == 0)
                break;
            const int first = bytes.below(n);
            const int destination = bytes.below(n + 1);
            what = fmt::format("moveRows({}, {})", first, destination);
            tree.moveRows(parent, first, 1, parent, destination);
            break;
        }
        case 6: {
            const int choice = bytes.below(3);
            what = fmt::format("sort {}", choice);
            proxy.sort(choice == 2 ? -1 : 0, choice == 1 ? ModelBase::Descending : ModelBase::Ascending);
            break;
        }
        case 7:
            proxy.modulus = 2 + bytes.below(3);
            proxy.reject = bytes.below(proxy.modulus + 1) - 1;
            what = fmt::format("filter {} {}", proxy.modulus, proxy.reject);
            proxy.invalidateFilter();
            break;
        case 8:
            what = "recursive";
            proxy.setRecursiveFiltering(!proxy.isRecursiveFiltering());
            proxy.invalidateFilter();
            break;
        default: {
            what = "hold";
            collectParents();
            // Only items a view can reach from the root: every ancestor shown.
            bool reachable = true;
            for (ModelIndex up = parent; up.isValid() && reachable; up = tree.getParent(up))
                reachable = proxy.mapFromSource(up).isValid();
            const ModelIndex shownParent = proxy.mapFromSource(parent);
            const int shown = proxy.getRowCount(shownParent);
            if (reachable && shown > 0) {
                const ModelIndex index = proxy.getIndex(bytes.below(shown), 0, shownParent);
                held.push_back(Held { ModelIndexPersistent(index), index.getData(kId).getAsString("") });
            }
            break;
        }
        }
        const std::string at = fmt::format("step {} {}: ", step, what);
        for (const auto& e : checker.errors())
            errors.push_back(at + e);
        checker.clearErrors();
        expectTree(tree, proxy, {}, {}, 0, at, errors);
        for (auto it = held.begin(); it != held.end();) {
            if (it->index.isValid()) {
                const std::string now = it->index.toIndex().getData(kId).getAsString("");
                if (now != it->id)
                    errors.push_back(at + fmt::format("persistent index of {} names {}", it->id, now));
                ++it;
            } else {
                it = held.erase(it);
            }
        }
    }
    return errors;
}

} // namespace F2::testing
